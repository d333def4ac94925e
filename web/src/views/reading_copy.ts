import { useEffect, type RefObject } from 'react';

// Marks elements left out of copied text and HTML.
export const COPY_SKIP_ATTRIBUTE = 'data-reading-copy-skip';

export interface ReadingCopyPayload {
  text: string;
  html: string;
}

export interface ReadingCopy {
  // The selection inside the root as clean text and HTML; null when there is nothing to copy.
  payload(): ReadingCopyPayload | null;
  uninstall(): void;
}

// A copy inside the root puts the selection on the clipboard as plain text (table cells
// separated by tabs, rows by newlines) and as sanitised HTML.
// Self-contained on purpose: the HTML view injects its source into sandboxed frames.
export function installReadingCopy(root: Element): ReadingCopy {
  const doc = root.ownerDocument;
  const SKIPPED = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'IFRAME', 'OBJECT', 'EMBED', 'SVG', 'CANVAS', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'OPTION']);
  const BLOCKS = new Set(['BLOCKQUOTE', 'DIV', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HR', 'LI', 'OL', 'P', 'PRE', 'UL']);
  const KEPT = new Set(['A', 'B', 'BLOCKQUOTE', 'BR', 'CODE', 'DEL', 'DIV', 'EM', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HR', 'I', 'LI', 'OL', 'P', 'PRE', 'S', 'STRONG', 'SUB', 'SUP', 'TABLE', 'TBODY', 'TD', 'TFOOT', 'TH', 'THEAD', 'TR', 'U', 'UL']);
  const skipped = (element: Element) =>
    SKIPPED.has(element.tagName.toUpperCase()) ||
    element.hasAttribute('data-pptx-reflection-layer') ||
    element.hasAttribute('data-reading-copy-ignore') ||
    element.hasAttribute('data-reading-copy-skip');
  const cellsOf = (row: Element) => Array.from(row.children).filter((cell) => cell.tagName === 'TD' || cell.tagName === 'TH');

  function textOf(node: Node): string {
    if (node.nodeType === 3) return node.nodeValue ?? '';
    if (node.nodeType !== 1 && node.nodeType !== 11) return '';
    const element = node as Element;
    const tag = node.nodeType === 1 ? element.tagName.toUpperCase() : '';
    if (node.nodeType === 1 && skipped(element)) return '';
    if (tag === 'BR') return '\n';
    if (tag === 'TABLE') {
      const rows = Array.from(element.querySelectorAll('tr')).filter((row) => row.closest('table') === element);
      return `${rows.map((row) => cellsOf(row).map(textOf).join('\t')).join('\n')}\n`;
    }
    if (tag === 'TR') return `${cellsOf(element).map(textOf).join('\t')}\n`;
    let out = '';
    let previous: Node | null = null;
    for (const child of Array.from(node.childNodes)) {
      const cellTag = (n: Node | null) => (n && n.nodeType === 1 ? (n as Element).tagName.toUpperCase() : '');
      if ((cellTag(child) === 'TD' || cellTag(child) === 'TH') && (cellTag(previous) === 'TD' || cellTag(previous) === 'TH')) out += '\t';
      out += textOf(child);
      previous = child;
    }
    return BLOCKS.has(tag) ? `${out}\n` : out;
  }

  function plainText(fragment: Node): string {
    return textOf(fragment).replace(/\n{3,}/g, '\n\n').replace(/^\n+|\n+$/g, '');
  }

  function sanitise(node: Node, into: Node): void {
    for (const child of Array.from(node.childNodes)) {
      if (child.nodeType === 3) {
        into.appendChild(doc.createTextNode(child.nodeValue ?? ''));
        continue;
      }
      if (child.nodeType !== 1) continue;
      const element = child as Element;
      if (skipped(element)) continue;
      const tag = element.tagName.toUpperCase();
      if (!KEPT.has(tag)) {
        sanitise(element, into);
        continue;
      }
      const copy = doc.createElement(tag.toLowerCase());
      const href = element.getAttribute('href');
      if (tag === 'A' && href !== null && /^(https?:|mailto:|#)/i.test(href)) copy.setAttribute('href', href);
      for (const span of ['colspan', 'rowspan']) {
        const value = element.getAttribute(span);
        if ((tag === 'TD' || tag === 'TH') && value !== null && /^\d+$/.test(value)) copy.setAttribute(span, value);
      }
      sanitise(element, copy);
      into.appendChild(copy);
    }
  }

  function cellOf(node: Node): Element | null {
    const element = node.nodeType === 1 ? (node as Element) : node.parentElement;
    return element ? element.closest('td, th') : null;
  }

  // A range from one cell to another of the same table: the selected cells, the end cells cut at the range ends.
  function tableText(range: Range): string | null {
    const first = cellOf(range.startContainer);
    const last = cellOf(range.endContainer);
    const table = first?.closest('table');
    if (!first || !last || first === last || !table || last.closest('table') !== table) return null;
    const rows = Array.from(table.querySelectorAll('tr')).filter((row) => row.closest('table') === table);
    const lines: string[] = [];
    for (const row of rows) {
      const cells = cellsOf(row).filter((cell) => range.intersectsNode(cell));
      if (cells.length === 0) continue;
      lines.push(
        cells
          .map((cell) => {
            const part = doc.createRange();
            part.selectNodeContents(cell);
            if (cell === first) part.setStart(range.startContainer, range.startOffset);
            if (cell === last) part.setEnd(range.endContainer, range.endOffset);
            return plainText(part.cloneContents()).replace(/\n/g, ' ');
          })
          .join('\t'),
      );
    }
    return lines.join('\n');
  }

  function payload(): ReadingCopyPayload | null {
    const selection = doc.getSelection();
    if (!selection || selection.rangeCount === 0) return null;
    const texts: string[] = [];
    const holder = doc.createElement('div');
    for (let i = 0; i < selection.rangeCount; i++) {
      const range = selection.getRangeAt(i);
      if (!root.contains(range.commonAncestorContainer)) continue;
      texts.push(tableText(range) ?? plainText(range.cloneContents()));
      sanitise(range.cloneContents(), holder);
    }
    if (texts.length === 0) return null;
    let text = texts.join('\n').replace(/\u0000/g, '').replace(/\r\n?/g, '\n').normalize('NFC');
    if (text === '') text = selection.toString();
    if (text.trim() === '') return null;
    return { text, html: holder.innerHTML };
  }

  const onCopy = (event: Event) => {
    const clipboard = (event as ClipboardEvent).clipboardData;
    if (event.defaultPrevented || !clipboard) return;
    const copied = payload();
    if (!copied) return;
    clipboard.setData('text/plain', copied.text);
    if (copied.html !== '') clipboard.setData('text/html', copied.html);
    event.preventDefault();
  };
  root.addEventListener('copy', onCopy);
  return { payload, uninstall: () => root.removeEventListener('copy', onCopy) };
}

// Installs the reading copy on the container while `enabled`.
export function useReadingCopy(container: RefObject<HTMLElement | null>, enabled = true): void {
  useEffect(() => {
    const element = container.current;
    if (!element || !enabled) return;
    return installReadingCopy(element).uninstall;
  }, [container, enabled]);
}
