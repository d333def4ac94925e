// Copying from a PDF's text layers: plain text with ligatures and full-width forms made plain.

export function copiedText(selected: string): string {
  return selected.replace(/\u0000/g, '').normalize('NFKC');
}

// A press on a layer lets its end element cover the whole layer, so that a drag past the
// last text keeps selecting in order; a release puts it back.
export function watchTextSelection(scroller: HTMLElement): () => void {
  const reset = () => scroller.querySelectorAll('.textLayer.selecting').forEach((layer) => layer.classList.remove('selecting'));
  const onDown = (event: PointerEvent) => (event.target as Element | null)?.closest?.('.textLayer')?.classList.add('selecting');
  const onCopy = (event: ClipboardEvent) => {
    const selection = scroller.ownerDocument.getSelection();
    if (!selection || selection.isCollapsed || !event.clipboardData) return;
    const anchor = selection.anchorNode;
    const start = anchor instanceof Element ? anchor : anchor?.parentElement;
    if (!anchor || !scroller.contains(anchor) || !start?.closest('.textLayer')) return;
    event.clipboardData.setData('text/plain', copiedText(selection.toString()));
    event.preventDefault();
  };
  const view = scroller.ownerDocument.defaultView ?? window;
  scroller.addEventListener('pointerdown', onDown);
  scroller.addEventListener('copy', onCopy);
  view.addEventListener('pointerup', reset);
  view.addEventListener('blur', reset);
  view.addEventListener('keyup', reset);
  return () => {
    scroller.removeEventListener('pointerdown', onDown);
    scroller.removeEventListener('copy', onCopy);
    view.removeEventListener('pointerup', reset);
    view.removeEventListener('blur', reset);
    view.removeEventListener('keyup', reset);
  };
}
