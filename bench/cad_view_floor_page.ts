// The floor for the CAD view: dxf-viewer's own Load on a bare page, no application around it.
import { DxfViewer } from 'dxf-viewer';

// Resolves once the viewer has loaded and shown the drawing; without fonts it draws no texts.
export async function bareDxfViewer(url: string, parent: HTMLElement, fonts: string[] | null): Promise<void> {
  const viewer = new DxfViewer(parent, { autoResize: true });
  await viewer.Load({ url, fonts, progressCbk: null, workerFactory: null });
  await new Promise(requestAnimationFrame);
}
