import { init } from 'pptx-preview';

// A deck drawn by pptx-preview into a fresh host of the current (jsdom) document, with the
// parsed presentation both repair passes read.
export async function drawWithPreview(bytes: Uint8Array): Promise<{ host: HTMLElement; presentation: unknown }> {
  const host = document.createElement('div');
  document.body.replaceChildren(host);
  const previewer = init(host, { width: 960, height: 540, mode: 'list' }) as unknown as { preview(data: ArrayBuffer): Promise<unknown>; pptx: unknown };
  await previewer.preview(bytes.slice().buffer);
  return { host, presentation: previewer.pptx };
}
