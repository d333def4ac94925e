// Word writes list items as paragraphs styled "mso-list:l1 level2" with the marker as text;
// runs of them become real, nested lists.
import { isBlankText } from '../html_fragment.ts';

const LIST_STYLE = /mso-list:\s*(l\d+)(?:\s+level(\d+))?/i;
const IGNORED_MARKER = /mso-list:\s*ignore/i;
const ORDERED_MARKER = /^\s*[(（]?(?:\d+|[A-Za-z]|[ivxlcdm]+|[一二三四五六七八九十百]+)[.)、．）]/i;

interface ListParagraph {
  element: Element;
  id: string;
  level: number;
}

function listParagraph(node: Node | null): ListParagraph | null {
  if (!node || node.nodeType !== Node.ELEMENT_NODE || (node as Element).localName !== 'p') return null;
  const match = LIST_STYLE.exec((node as Element).getAttribute('style') ?? '');
  if (!match) return null;
  const level = match[2] ? Number(match[2]) : 1;
  return { element: node as Element, id: match[1]!.toLowerCase(), level: level >= 1 ? level : 1 };
}

function conditionalMarker(paragraph: Element): string | null {
  const walker = paragraph.ownerDocument.createTreeWalker(paragraph, NodeFilter.SHOW_COMMENT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!(node.textContent ?? '').trim().startsWith('[if !supportLists')) continue;
    const between: Node[] = [];
    let end: Node | null = node.nextSibling;
    while (end && !(end.nodeType === Node.COMMENT_NODE && (end.textContent ?? '').trim().startsWith('[endif'))) {
      between.push(end);
      end = end.nextSibling;
    }
    if (!end) return null;
    const text = between.map((part) => part.textContent ?? '').join('');
    for (const part of [node, ...between, end]) part.parentNode?.removeChild(part);
    return text;
  }
  return null;
}

function ignoredSpanMarker(paragraph: Element): string | null {
  const span = Array.from(paragraph.querySelectorAll('span')).find((candidate) => IGNORED_MARKER.test(candidate.getAttribute('style') ?? ''));
  if (!span) return null;
  span.remove();
  return span.textContent ?? '';
}

// Takes the marker out of the paragraph; answers whether it numbers the item.
function takeMarker(paragraph: Element): boolean {
  const marker = conditionalMarker(paragraph) ?? ignoredSpanMarker(paragraph) ?? '';
  return ORDERED_MARKER.test(marker.replace(/\u00a0/g, ' '));
}

// The run's paragraphs, and the blank text and comments between them.
function gatherRun(first: ListParagraph): { run: ListParagraph[]; gaps: Node[] } {
  const run = [first];
  const gaps: Node[] = [];
  let pending: Node[] = [];
  for (let node = first.element.nextSibling; node; node = node.nextSibling) {
    if (isBlankText(node) || node.nodeType === Node.COMMENT_NODE) {
      pending.push(node);
      continue;
    }
    const next = listParagraph(node);
    if (!next || next.id !== first.id) break;
    run.push(next);
    gaps.push(...pending);
    pending = [];
  }
  return { run, gaps };
}

function buildLists(run: ListParagraph[]): Element[] {
  const owner = run[0]!.element.ownerDocument;
  const roots: Element[] = [];
  const stack: { list: Element; level: number }[] = [];
  for (const item of run) {
    const ordered = takeMarker(item.element);
    while (stack.length > 0 && stack[stack.length - 1]!.level > item.level) stack.pop();
    const top = stack[stack.length - 1];
    if (!top || top.level < item.level) {
      const list = owner.createElement(ordered ? 'ol' : 'ul');
      if (top) {
        const lastItem = top.list.lastElementChild ?? top.list.appendChild(owner.createElement('li'));
        lastItem.append(list);
      } else {
        roots.push(list);
      }
      stack.push({ list, level: item.level });
    }
    const li = owner.createElement('li');
    li.append(...Array.from(item.element.childNodes));
    stack[stack.length - 1]!.list.append(li);
  }
  return roots;
}

export function convertWordLists(root: DocumentFragment): void {
  for (const paragraph of Array.from(root.querySelectorAll('p'))) {
    if (!root.contains(paragraph)) continue;
    const first = listParagraph(paragraph);
    if (!first) continue;
    const { run, gaps } = gatherRun(first);
    const lists = buildLists(run);
    first.element.replaceWith(...lists);
    for (const node of [...run.slice(1).map((item) => item.element), ...gaps]) node.parentNode?.removeChild(node);
  }
}
