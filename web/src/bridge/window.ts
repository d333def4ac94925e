import { invoke } from './invoke';

const windowCall = <T = null>(command: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:window|${command}`, args);

export interface InnerSize {
  width: number;
  height: number;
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
};
