// Captured canvases and elements are at most this wide.
export const CAPTURE_MAX_WIDTH = 1440;

export function captureScale(width: number, maxWidth = CAPTURE_MAX_WIDTH): number {
  return Math.min(1, maxWidth / width);
}

export function capturedSize(width: number, height: number): { width: number; height: number } {
  const scale = captureScale(width);
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}

// A PNG of the canvas on a solid background, scaled down to the capture width.
export function captureCanvas(source: HTMLCanvasElement, background = '#f3f2ee'): string {
  if (!source.width || !source.height) throw new Error('Viewer has no rendered canvas');
  const size = capturedSize(source.width, source.height);
  const target = source.ownerDocument.createElement('canvas');
  target.width = size.width;
  target.height = size.height;
  const context = target.getContext('2d');
  if (!context) throw new Error('Cannot capture canvas');
  context.fillStyle = background;
  context.fillRect(0, 0, size.width, size.height);
  context.drawImage(source, 0, 0, size.width, size.height);
  return target.toDataURL('image/png');
}
