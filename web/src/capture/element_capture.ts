import { captureCanvas, captureScale } from './canvas_capture';
import { flattenColours } from './colour_flattening';
import { loadHtml2Canvas } from './html2canvas_loader';
import { themeColour } from './theme_colour';

// The element's only content when it is exactly one image and no text.
function loneImage(element: HTMLElement): HTMLImageElement | null {
  const images = element.querySelectorAll('img');
  if (images.length !== 1 || (element.textContent ?? '').trim() !== '') return null;
  return images[0]!;
}

// A PNG data URI of the element: a lone image at its own size, anything else painted by html2canvas.
export async function captureElement(element: HTMLElement): Promise<string> {
  const image = loneImage(element);
  if (image) {
    if (!image.complete || !image.naturalWidth) throw new Error('Image is still loading or failed');
    const canvas = element.ownerDocument.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('Cannot capture image');
    context.drawImage(image, 0, 0);
    return captureCanvas(canvas);
  }
  const html2canvas = await loadHtml2Canvas();
  const canvas = await html2canvas(element, {
    scale: captureScale(Math.max(1, element.getBoundingClientRect().width)),
    backgroundColor: themeColour('--bg', '#ffffff', element.ownerDocument),
    useCORS: true,
    logging: false,
    onclone: (clonedDocument, clonedElement) => flattenColours(clonedDocument, clonedElement),
  });
  return canvas.toDataURL('image/png');
}
