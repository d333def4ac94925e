// The picture that follows the pointer while blocks are dragged: up to three inert clones of
// the dragged blocks, their text capped, with a count when there are several.
import type { UiLanguage } from '../../i18n/translate';

const PREVIEW_BLOCKS = 3;
const TEXT_LIMIT = 360;
const ELEMENT_LIMIT = 120;
const BLOCK_STATE_CLASSES = ['block-selected-single', 'block-selected-multi', 'is-block-drag-source', 'is-block-drag-target'];
const REMOVED = [
  'button', 'input', 'textarea', 'select', 'audio', 'video', 'iframe', 'object', 'embed', 'canvas',
  '[data-tiru-drag-sensitive]', '[contenteditable="true"]', '[contenteditable=""]', '[role="button"]', '[role="menu"]', '.milkdown-block-handle',
].join(',');
const STRIPPED = ['id', 'name', 'tabindex', 'contenteditable', 'autofocus', 'aria-controls', 'aria-describedby', 'aria-labelledby', 'aria-owns', 'aria-activedescendant', 'href', 'srcdoc'];

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { count: (n: number) => `${n} blocks`, more: (n: number) => `+${n} blocks` }
    : { count: (n: number) => `${n} 个区块`, more: (n: number) => `另有 ${n} 个区块` };

function part(className: string, text?: string): HTMLElement {
  const element = document.createElement('div');
  element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

// Keeps text nodes until the limit is used; true when anything was cut.
function capText(root: Element): boolean {
  if (root.querySelectorAll('*').length > ELEMENT_LIMIT) {
    const text = (root.textContent ?? '').replace(/\s+/g, ' ').trim();
    root.replaceChildren(text.length > TEXT_LIMIT ? `${text.slice(0, TEXT_LIMIT)}…` : text);
    return text.length > TEXT_LIMIT;
  }
  let left = TEXT_LIMIT;
  let cut = false;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const value = node.nodeValue ?? '';
    if (left <= 0) {
      if (value !== '') cut = true;
      node.nodeValue = '';
    } else if (value.length > left) {
      node.nodeValue = `${value.slice(0, left)}…`;
      left = 0;
      cut = true;
    } else {
      left -= value.length;
    }
  }
  return cut;
}

function inertClone(source: Element): { clone: HTMLElement; cut: boolean } {
  const clone = source.cloneNode(true) as HTMLElement;
  clone.classList.remove(...BLOCK_STATE_CLASSES);
  clone.classList.add('editor-block-drag-ghost__block');
  for (const name of ['id', 'aria-describedby', 'contenteditable']) clone.removeAttribute(name);
  clone.draggable = false;
  clone.querySelectorAll(REMOVED).forEach((element) => element.remove());
  clone.querySelectorAll('*').forEach((element) => {
    for (const name of STRIPPED) element.removeAttribute(name);
    if (element instanceof HTMLElement) element.draggable = false;
  });
  return { clone, cut: capText(clone) };
}

export function buildDragGhost(sources: readonly Element[], sourceWidth: number, windowWidth: number, language: UiLanguage): HTMLElement {
  const text = texts(language);
  const ghost = part('editor-block-drag-ghost');
  ghost.setAttribute('aria-hidden', 'true');
  ghost.style.width = `${Math.max(1, Math.min(windowWidth - 32, Math.max(280, sourceWidth)))}px`;
  const body = part('editor-block-drag-ghost__body');
  if (sources.length > 1) body.append(part('editor-block-drag-ghost__count', text.count(sources.length)));
  const preview = part('editor-block-drag-ghost__preview');
  let truncated = sources.length > PREVIEW_BLOCKS;
  for (const source of sources.slice(0, PREVIEW_BLOCKS)) {
    const { clone, cut } = inertClone(source);
    preview.append(clone);
    truncated ||= cut;
  }
  body.append(preview);
  if (sources.length > PREVIEW_BLOCKS) body.append(part('editor-block-drag-ghost__more', text.more(sources.length - PREVIEW_BLOCKS)));
  ghost.append(part('editor-block-drag-ghost__grip'), body);
  ghost.classList.toggle('is-truncated', truncated);
  return ghost;
}
