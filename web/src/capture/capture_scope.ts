export type CaptureScopeName = 'full' | 'selection';

const MIN_WIDTH = 120;
const MIN_HEIGHT = 40;

// The body of an embedded frame in the root, when it is reachable and has a height.
function frameBody(root: HTMLElement): HTMLElement | null {
  for (const frame of root.querySelectorAll('iframe')) {
    try {
      const body = frame.contentDocument?.body;
      if (body && body.getBoundingClientRect().height > 0) return body;
    } catch {
      // A frame of another origin cannot be read; the root is captured instead.
    }
  }
  return null;
}

// The element that a capture of the given scope covers.
export function captureScope(scope: CaptureScopeName, doc: Document = document): HTMLElement | null {
  const root = doc.getElementById('root') ?? doc.body;
  if (!root) return null;
  const body = frameBody(root);
  if (body) return body;
  if (scope === 'full') return root;
  const selection = doc.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return root;
  const start = selection.getRangeAt(0).startContainer;
  let element: HTMLElement | null = start.nodeType === Node.TEXT_NODE ? start.parentElement : (start as HTMLElement);
  while (element && element !== root) {
    const box = element.getBoundingClientRect();
    if (box.width >= MIN_WIDTH && box.height >= MIN_HEIGHT) return element;
    element = element.parentElement;
  }
  return root;
}
