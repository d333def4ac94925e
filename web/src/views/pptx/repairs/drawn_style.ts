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
