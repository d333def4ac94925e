import { parseCssRgb, type Rgba } from './colour_model';

// Inline declarations written only when they change the drawing, so a pass run twice can tell
// that the second run did nothing.

export function setDeclaration(element: HTMLElement | SVGElement, property: string, value: string): boolean {
  const before = element.style.getPropertyValue(property);
  if (before === value) return false;
  element.style.setProperty(property, value);
  return element.style.getPropertyValue(property) !== before;
}

// Every declaration written; answers whether any changed.
export function setDeclarations(element: HTMLElement | SVGElement, declarations: Record<string, string>): boolean {
  let changed = false;
  for (const [property, value] of Object.entries(declarations)) if (setDeclaration(element, property, value)) changed = true;
  return changed;
}

export const pxOf = (value: string) => (value.endsWith('px') ? Number(value.slice(0, -2)) : Number.NaN);

// The colour the drawing library gave the element, kept on it when first asked for: phClr's
// transforms then start from that colour on every run, not from the one a run before wrote.
export const DRAWN_COLOUR = 'data-pptx-drawn-color';

export function drawnColour(element: HTMLElement): Rgba | null {
  let colour = element.getAttribute(DRAWN_COLOUR);
  if (colour === null) {
    colour = element.ownerDocument.defaultView?.getComputedStyle(element).color ?? '';
    element.setAttribute(DRAWN_COLOUR, colour);
  }
  return parseCssRgb(colour);
}
