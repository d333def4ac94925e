// One overlay on the page per selected block, over the block's box widened a little and
// clipped to the editor's host; laid out again a frame after every change and on scrolling.
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

// Where a block's overlay stands, or null when nothing of it is inside the host.
export function overlayBox(block: Box, host: Box): Box | null {
  const box = {
    left: Math.max(block.left - 4, host.left),
    top: Math.max(block.top - 2, host.top),
    right: Math.min(block.right + 4, host.right),
    bottom: Math.min(block.bottom + 2, host.bottom),
  };
  return box.right > box.left && box.bottom > box.top ? box : null;
}

export interface SelectionOverlays {
  // The selected blocks' elements, found again at each layout since the editor may re-render them.
  show(blocks: () => HTMLElement[]): void;
  dispose(): void;
}

export function selectionOverlays(host: HTMLElement, label: (count: number) => string): SelectionOverlays {
  let blocks: () => HTMLElement[] = () => [];
  let overlays: HTMLElement[] = [];
  let frame = 0;
  const layout = () => {
    frame = 0;
    const elements = blocks();
    if (elements.length === 0 && overlays.length === 0) return;
    const single = elements.length === 1;
    while (overlays.length > elements.length) overlays.pop()!.remove();
    while (overlays.length < elements.length) {
      const overlay = document.createElement('div');
      overlay.setAttribute('role', 'status');
      document.body.append(overlay);
      overlays.push(overlay);
    }
    const hostBox = host.getBoundingClientRect();
    elements.forEach((element, at) => {
      const overlay = overlays[at]!;
      overlay.className = `editor-block-selection-overlay ${single ? 'block-selected-single is-single' : 'block-selected-multi is-multi'}`;
      overlay.setAttribute('aria-label', label(elements.length));
      const box = overlayBox(element.getBoundingClientRect(), hostBox);
      overlay.hidden = box === null;
      if (box) Object.assign(overlay.style, { left: `${box.left}px`, top: `${box.top}px`, width: `${box.right - box.left}px`, height: `${box.bottom - box.top}px` });
    });
  };
  const schedule = () => {
    if (!frame) frame = requestAnimationFrame(layout);
  };
  window.addEventListener('scroll', schedule, true);
  window.addEventListener('resize', schedule);
  return {
    show(next) {
      blocks = next;
      schedule();
    },
    dispose() {
      cancelAnimationFrame(frame);
      window.removeEventListener('scroll', schedule, true);
      window.removeEventListener('resize', schedule);
      for (const overlay of overlays) overlay.remove();
      overlays = [];
    },
  };
}
