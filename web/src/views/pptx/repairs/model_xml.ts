// pptx-preview's parsed XML: an element is an object with an `attrs` map (its document position in
// `order`) and its children by qualified name, one object or a list of them; an element holding
// only text is that text.

export type ModelElement = { attrs?: Record<string, string | number> } & { [child: string]: unknown };

export const isElement = (value: unknown): value is ModelElement => typeof value === 'object' && value !== null && !Array.isArray(value);

export function attr(element: ModelElement | null | undefined, name: string): string | undefined {
  const value = element?.attrs?.[name];
  return value === undefined ? undefined : String(value);
}

// The first child of that name.
export function child(element: ModelElement | null | undefined, name: string): ModelElement | null {
  const value = element?.[name];
  const first = Array.isArray(value) ? value[0] : value;
  return isElement(first) ? first : null;
}

// Every child element with its qualified name, in document order.
export function childrenInOrder(element: ModelElement): Array<{ name: string; element: ModelElement }> {
  const found: Array<{ name: string; element: ModelElement }> = [];
  for (const [name, value] of Object.entries(element)) {
    if (name === 'attrs') continue;
    for (const item of Array.isArray(value) ? value : [value]) if (isElement(item)) found.push({ name, element: item });
  }
  return found.sort((a, b) => Number(a.element.attrs?.order ?? 0) - Number(b.element.attrs?.order ?? 0));
}
