// html2canvas cannot paint the modern colour functions: in the cloned page they are
// replaced by the plain rgba() the browser paints for them.

const PROPERTIES = [
  'color',
  'background-color',
  'background-image',
  'border-top-color',
  'border-right-color',
  'border-bottom-color',
  'border-left-color',
  'outline-color',
  'box-shadow',
  'text-shadow',
  'text-decoration-color',
];

const MODERN = /(?<![\w-])(?:color|oklch|oklab|lab|lch)\(/i;
// A colour call with at most one level of nested brackets.
const CALLS = /(?<![\w-])(?:color-mix|color|oklch|oklab|lab|lch)\((?:[^()]|\([^()]*\))*\)/gi;

export type PaintColour = (call: string) => string;

export function replaceColourCalls(value: string, paint: PaintColour): string | null {
  if (!MODERN.test(value)) return null;
  return value.replace(CALLS, (call) => paint(call));
}

// Paints the colour on a 1 × 1 canvas and reads the pixel back; one answer per call text.
export function canvasPainter(doc: Document): PaintColour {
  const cache = new Map<string, string>();
  const canvas = doc.createElement('canvas');
  canvas.width = 1;
  canvas.height = 1;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  return (call) => {
    const known = cache.get(call);
    if (known !== undefined) return known;
    let rgba = call;
    if (context) {
      context.clearRect(0, 0, 1, 1);
      context.fillStyle = call;
      context.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = context.getImageData(0, 0, 1, 1).data;
      rgba = `rgba(${r},${g},${b},${Number((a! / 255).toFixed(3))})`;
    }
    cache.set(call, rgba);
    return rgba;
  };
}

// The clone hook given to html2canvas.
export function flattenColours(clonedDocument: Document, clonedRoot?: HTMLElement | null): void {
  const view = clonedDocument.defaultView;
  if (!view) return;
  const elements = clonedRoot ? [clonedRoot, ...clonedRoot.querySelectorAll<HTMLElement>('*')] : [...clonedDocument.querySelectorAll<HTMLElement>('*')];
  const paint = canvasPainter(clonedDocument);
  for (const element of elements) {
    const style = view.getComputedStyle(element);
    for (const property of PROPERTIES) {
      const flat = replaceColourCalls(style.getPropertyValue(property), paint);
      if (flat !== null) element.style.setProperty(property, flat, 'important');
    }
  }
}
