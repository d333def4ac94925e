// How large a picture is painted, and what the status line says about it.

export type DisplayMode = 'fit' | 'physical';

export interface Size {
  width: number;
  height: number;
}

export interface PaintInput {
  mode: DisplayMode;
  source: Size;
  container: Size;
  // The density the file states, or null.
  dpi: number | null;
  devicePixelRatio: number;
  // The shell's zoom factor, 1 = 100 %.
  zoom: number;
}

// Room around the picture on each side.
export const PICTURE_MARGIN = 24;

export function paintedSize({ mode, source, container, dpi, devicePixelRatio, zoom }: PaintInput): Size {
  if (mode === 'physical') {
    return { width: (source.width / devicePixelRatio) * zoom, height: (source.height / devicePixelRatio) * zoom };
  }
  const availableWidth = Math.max(1, container.width - 2 * PICTURE_MARGIN);
  const availableHeight = Math.max(1, container.height - 2 * PICTURE_MARGIN);
  // Never larger than one CSS pixel per source pixel, nor than the stated print size at 72 dpi.
  const maxScale = Math.max(72 / (dpi ?? 72), 1 / devicePixelRatio);
  const scale = Math.min(availableWidth / source.width, availableHeight / source.height, maxScale);
  return { width: source.width * scale * zoom, height: source.height * scale * zoom };
}

// Source pixels per device pixel: below 1 the picture is upscaled.
export function effectiveDensity(source: Size, painted: Size, devicePixelRatio: number): number {
  return source.width / (painted.width * devicePixelRatio);
}

export interface PaintMetrics {
  source: Size;
  painted: Size;
  devicePixelRatio: number;
  density: number;
}

export function paintMetrics(source: Size, painted: Size, devicePixelRatio: number): PaintMetrics {
  return { source, painted, devicePixelRatio, density: effectiveDensity(source, painted, devicePixelRatio) };
}

// The percentage the status line shows.
export const paintPercent = (density: number): number => Math.round(100 / density);
