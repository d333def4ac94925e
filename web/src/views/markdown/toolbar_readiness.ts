// When the selection toolbar may show: not while the pointer is still selecting, and only a
// frame after a drag or a keyboard selection settles on something it can act on.
export interface ReadinessCallbacks {
  isEligible(): boolean;
  setReady(ready: boolean): void;
}

export interface ToolbarReadiness {
  pointerDown(x: number, y: number): void;
  // `clicks` is the press's click count: a double or triple click selects without moving.
  pointerUp(x: number, y: number, clicks?: number): void;
  selectionChanged(): void;
  keyboardSelection(): void;
  dismiss(): void;
  dispose(): void;
}

const DRAG_PX = 3;

export function toolbarReadiness(
  callbacks: ReadinessCallbacks,
  frame: (run: () => void) => number = requestAnimationFrame,
  cancel: (id: number) => void = cancelAnimationFrame,
): ToolbarReadiness {
  let pressedAt: { x: number; y: number } | null = null;
  let pending = 0;
  const stop = () => {
    if (pending) cancel(pending);
    pending = 0;
  };
  const schedule = () => {
    if (pending) return;
    pending = frame(() => {
      pending = 0;
      callbacks.setReady(pressedAt === null && callbacks.isEligible());
    });
  };
  const dismiss = () => {
    stop();
    callbacks.setReady(false);
  };
  return {
    pointerDown(x, y) {
      pressedAt = { x, y };
      dismiss();
    },
    pointerUp(x, y, clicks = 1) {
      const start = pressedAt;
      pressedAt = null;
      if (!start) return;
      if (Math.hypot(x - start.x, y - start.y) >= DRAG_PX || clicks > 1) schedule();
      else dismiss();
    },
    selectionChanged() {
      if (pressedAt === null) schedule();
    },
    keyboardSelection: schedule,
    dismiss,
    dispose: stop,
  };
}

// Where the toolbar stands when the framework did not place it: centred above the caret,
// or below it when there is no room above, and inside the window.
export function fallbackPlace(
  caret: { left: number; top: number; bottom: number },
  size: { width: number; height: number },
  window: { width: number; height: number },
): { left: number; top: number } {
  const above = caret.top - 10 - size.height;
  const top = above >= 8 ? above : caret.bottom + 10;
  const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(value, Math.max(low, high)));
  return {
    left: clamp(caret.left - size.width / 2, 8, window.width - 8 - size.width),
    top: clamp(top, 8, window.height - 8 - size.height),
  };
}
