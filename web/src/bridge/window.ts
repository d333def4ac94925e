import { listen } from './events';
import { invoke } from './invoke';

const windowCall = <T = null>(command: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:window|${command}`, args);

export interface InnerSize {
  width: number;
  height: number;
}

// Window events that the framework sends to this page.
const CLOSE_REQUESTED = 'tiru://close-requested';
const DRAG_DROP = 'tiru://drag-drop';

export interface CloseRequestedEvent {
  preventDefault(): void;
}

// Files dropped on the window, and where (in the window's pixels).
export interface DragDropPayload {
  paths: string[];
  position: { x: number; y: number };
}

// The framework's calls on the window that hosts this page.
export const currentWindow = {
  close: () => windowCall('close'),
  destroy: () => windowCall('destroy'),
  minimize: () => windowCall('minimize'),
  toggleMaximize: () => windowCall('toggle_maximize'),
  isMaximized: () => windowCall<boolean>('is_maximized'),
  startDragging: () => windowCall('start_dragging'),
  innerSize: () => windowCall<InnerSize>('inner_size'),
  scaleFactor: () => windowCall<number>('scale_factor'),

  // While a handler is registered the native side holds every close of this window for the
  // page; unless the handler prevents it, the window is destroyed once the handler is done.
  // Rejects when the native side cannot hold closes.
  async onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<() => void> {
    await invoke('plugin:event|listen', { event: CLOSE_REQUESTED });
    const unlisten = listen(CLOSE_REQUESTED, async () => {
      let prevented = false;
      await handler({ preventDefault: () => void (prevented = true) });
      if (!prevented) await currentWindow.destroy();
    });
    return () => {
      unlisten();
      invoke('plugin:event|unlisten', { event: CLOSE_REQUESTED }).catch(() => undefined);
    };
  },

  onDragDrop(handler: (payload: DragDropPayload) => void): () => void {
    return listen<DragDropPayload>(DRAG_DROP, handler);
  },
};
