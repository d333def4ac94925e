// Reading Word's XML by local name, whatever prefixes the package uses.

export type ThemeColors = Map<string, string>;

export const kids = (parent: Element | null | undefined, name: string): Element[] =>
  parent ? Array.from(parent.children).filter((child) => child.localName === name) : [];

export const kid = (parent: Element | null | undefined, name: string): Element | null => kids(parent, name)[0] ?? null;

export const descendants = (root: Document | Element | null, name: string): Element[] =>
  root ? Array.from(root.getElementsByTagName('*')).filter((element) => element.localName === name) : [];

export function attr(element: Element | null | undefined, name: string): string | null {
  if (!element) return null;
  for (const attribute of Array.from(element.attributes)) if (attribute.localName === name) return attribute.value;
  return null;
}

export const isHexColor = (value: string | null): value is string => value !== null && /^[0-9a-f]{6}$/i.test(value);
