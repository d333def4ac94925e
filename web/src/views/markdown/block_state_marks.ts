// A block state drawn on a block's element: its class, and the live status element among the
// element's descriptions while any state class stays on it.
const STATUS_ID = 'tiru-block-state-status';
const STATE_CLASSES = ['block-selected-single', 'block-selected-multi', 'block-drag-source', 'block-drag-target', 'block-menu-target'];

const descriptions = (element: HTMLElement) => (element.getAttribute('aria-describedby') ?? '').split(/\s+/).filter(Boolean);

export function markBlockState(element: HTMLElement, state: string): void {
  element.classList.add(state);
  const ids = descriptions(element);
  if (!ids.includes(STATUS_ID)) element.setAttribute('aria-describedby', [...ids, STATUS_ID].join(' '));
}

export function unmarkBlockState(element: HTMLElement, state: string): void {
  element.classList.remove(state);
  if (STATE_CLASSES.some((name) => element.classList.contains(name))) return;
  const ids = descriptions(element).filter((id) => id !== STATUS_ID);
  if (ids.length > 0) element.setAttribute('aria-describedby', ids.join(' '));
  else element.removeAttribute('aria-describedby');
}
