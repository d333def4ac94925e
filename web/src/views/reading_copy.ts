import { useEffect, type RefObject } from 'react';

// Marks elements left out of copied HTML (their text is kept out by user-select: none).
export const COPY_SKIP_ATTRIBUTE = 'data-reading-copy-skip';

// A copy inside the container puts the selection on the clipboard as plain text and HTML.
export function useReadingCopy(container: RefObject<HTMLElement | null>, enabled = true): void {
  useEffect(() => {
    const element = container.current;
    if (!element || !enabled) return;
    const onCopy = (event: ClipboardEvent) => {
      if (event.defaultPrevented) return;
      const selection = element.ownerDocument.getSelection();
      if (!selection || selection.isCollapsed || selection.rangeCount === 0 || !event.clipboardData) return;
      const range = selection.getRangeAt(0);
      if (!element.contains(range.commonAncestorContainer)) return;
      const holder = element.ownerDocument.createElement('div');
      holder.append(range.cloneContents());
      holder.querySelectorAll(`[${COPY_SKIP_ATTRIBUTE}]`).forEach((skipped) => skipped.remove());
      event.clipboardData.setData('text/plain', selection.toString());
      event.clipboardData.setData('text/html', holder.innerHTML);
      event.preventDefault();
    };
    element.addEventListener('copy', onCopy);
    return () => element.removeEventListener('copy', onCopy);
  }, [container, enabled]);
}
