// The floor for the CAD view: dxf-viewer's own Load on a bare page, no application around it.
import { DxfViewer } from 'dxf-viewer';

// A frame is painted after the callback's task: the drawing is then on screen, not only queued
// for the GPU (a software WebGL canvas is read back at that paint).
export const painted = (): Promise<void> => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

// Resolves once the viewer has loaded and painted the drawing; without fonts it draws no texts.
// With `workerUrl` the drawing is parsed in that worker script, as the view does.
export async function bareDxfViewer(url: string, parent: HTMLElement, fonts: string[] | null, workerUrl: string | null): Promise<void> {
  const viewer = new DxfViewer(parent, { autoResize: true });
  const workerFactory = workerUrl ? () => new Worker(workerUrl, { type: 'module' }) : null;
  await viewer.Load({ url, fonts, progressCbk: null, workerFactory });
  await painted();
}
