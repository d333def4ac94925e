// After a pointer drag over table cells the focus cell gets a click of our own, which opens
// the node toolbar for the dragged rectangle; the browser's own click that ends the same
// gesture must not reopen it for the cell under the pointer.
export const SWALLOW_AFTER_SYNTHETIC_MS = 400;

const synthetic = new WeakSet<Event>();
let swallowUntil = 0;

export function sendSyntheticClick(element: Element, now = performance.now(), init: MouseEventInit = {}): void {
  const click = new MouseEvent('click', { ...init, bubbles: true, cancelable: true, composed: true });
  synthetic.add(click);
  swallowUntil = now + SWALLOW_AFTER_SYNTHETIC_MS;
  element.dispatchEvent(click);
}

export const isSyntheticClick = (event: Event): boolean => synthetic.has(event);

// A real click inside the window after a synthetic one: it is stopped here and ends the handling.
export function isSwallowedClick(event: Event, now = performance.now()): boolean {
  if (synthetic.has(event) || now >= swallowUntil) return false;
  swallowUntil = 0;
  event.preventDefault();
  event.stopPropagation();
  return true;
}
