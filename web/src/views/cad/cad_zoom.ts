// The CAD view's own zoom against the top bar's: 1 is the fitted view (the base width).

export const CAD_MIN_ZOOM = 0.3;
export const CAD_MAX_ZOOM = 100;
const REPORT_THRESHOLD = 0.005;
const OUTSIDE = 1e-6;

export interface CameraSpan {
  left: number;
  right: number;
  zoom: number;
}

export interface ZoomSync {
  /** The zoom to report to the top bar, or null when it already shows it. */
  report: number | null;
  /** The visible width to snap back to when the camera left the allowed range. */
  snapWidth: number | null;
}

const clampZoom = (zoom: number) => Math.min(CAD_MAX_ZOOM, Math.max(CAD_MIN_ZOOM, zoom));

export function rawZoom(baseWidth: number, camera: CameraSpan): number {
  return (baseWidth * camera.zoom) / (camera.right - camera.left);
}

export function syncZoom(baseWidth: number, camera: CameraSpan, shownZoom: number): ZoomSync {
  const raw = rawZoom(baseWidth, camera);
  const shown = clampZoom(Math.round(raw * 100) / 100);
  const outside = raw < CAD_MIN_ZOOM - OUTSIDE || raw > CAD_MAX_ZOOM + OUTSIDE;
  return {
    report: Math.abs(shown - shownZoom) > REPORT_THRESHOLD ? shown : null,
    snapWidth: outside ? baseWidth / shown : null,
  };
}

/** The visible width for a zoom the top bar asks for. */
export function widthForZoom(baseWidth: number, zoom: number): number {
  return baseWidth / clampZoom(zoom);
}
