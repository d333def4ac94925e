// Copying from a PDF's text layers: plain text with ligatures and full-width forms made plain.

export function copiedText(selected: string): string {
  return selected.replace(/\u0000/g, '').normalize('NFKC');
}

// A press on a layer lets its end element cover the whole layer, so that a drag past the
// last text keeps selecting in order; while a selection changes, the layers it touches keep
// that state and the start layer's end element moves before the selection's start, so a drag
// upwards does not jump; a release puts everything back.
export function watchTextSelection(scroller: HTMLElement): () => void {
  const doc = scroller.ownerDocument;
  const layers = () => Array.from(scroller.querySelectorAll<HTMLElement>('.textLayer'));
  const resetLayer = (layer: HTMLElement) => {
    layer.classList.remove('selecting');
    const end = layer.querySelector('.endOfContent');
    if (end && end !== layer.lastElementChild) layer.append(end);
  };
  let pressed = false;
  const reset = () => layers().forEach(resetLayer);
  const onDown = (event: PointerEvent) => {
    pressed = true;
    (event.target as Element | null)?.closest?.('.textLayer')?.classList.add('selecting');
  };
  const onUp = () => {
    pressed = false;
    reset();
  };
  const onKeyUp = () => {
    if (!pressed) reset();
  };
  const onSelectionChange = () => {
    const selection = doc.getSelection();
    if (!selection || selection.rangeCount === 0) return reset();
    const range = selection.getRangeAt(0);
    for (const layer of layers()) {
      if (range.intersectsNode(layer)) layer.classList.add('selecting');
      else resetLayer(layer);
    }
    const start = range.startContainer instanceof Element ? range.startContainer : range.startContainer.parentElement;
    const layer = start?.closest<HTMLElement>('.textLayer');
    const end = layer?.querySelector('.endOfContent');
    if (!start || !layer || !end || start === layer || start === end || end.nextSibling === start) return;
    start.parentNode?.insertBefore(end, start);
  };
  const onCopy = (event: ClipboardEvent) => {
    const selection = doc.getSelection();
    if (!selection || selection.isCollapsed || !event.clipboardData) return;
    const anchor = selection.anchorNode;
    const start = anchor instanceof Element ? anchor : anchor?.parentElement;
    if (!anchor || !scroller.contains(anchor) || !start?.closest('.textLayer')) return;
    event.clipboardData.setData('text/plain', copiedText(selection.toString()));
    event.preventDefault();
  };
  const view = doc.defaultView ?? window;
  scroller.addEventListener('pointerdown', onDown);
  scroller.addEventListener('copy', onCopy);
  doc.addEventListener('selectionchange', onSelectionChange);
  view.addEventListener('pointerup', onUp);
  view.addEventListener('blur', onUp);
  view.addEventListener('keyup', onKeyUp);
  return () => {
    scroller.removeEventListener('pointerdown', onDown);
    scroller.removeEventListener('copy', onCopy);
    doc.removeEventListener('selectionchange', onSelectionChange);
    view.removeEventListener('pointerup', onUp);
    view.removeEventListener('blur', onUp);
    view.removeEventListener('keyup', onKeyUp);
  };
}
