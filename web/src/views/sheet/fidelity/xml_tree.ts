import { scanXml, type XmlAttributes, XmlScanner } from './xml_scan';

// A part small enough to hold whole (styles, theme, strings, tables, drawings, charts) as a tree
// of local names.
export interface XmlElement {
  name: string;
  attributes: XmlAttributes;
  children: XmlElement[];
  // The element's own text, its children's excluded.
  text: string;
}

// `rootChildren` caps the children kept under the root: the rest are skipped whole, so a part
// with a million anchors costs no more than its first thousand.
export function parseXmlTree(source: string, rootChildren = Infinity): XmlElement {
  const stack: XmlElement[] = [];
  let root: XmlElement | null = null;
  let skipping = 0;
  const scanner = new XmlScanner({
    open(name, attributes) {
      if (skipping > 0) {
        skipping++;
        return;
      }
      const parent = stack[stack.length - 1];
      if (parent === root && parent && parent.children.length >= rootChildren) {
        skipping = 1;
        return;
      }
      const element: XmlElement = { name, attributes, children: [], text: '' };
      if (parent) parent.children.push(element);
      else root = element;
      stack.push(element);
    },
    close() {
      if (skipping > 0) skipping--;
      else stack.pop();
    },
    text(value) {
      const open = stack[stack.length - 1];
      if (skipping === 0 && open) open.text += value;
    },
  });
  scanXml(() => {
    scanner.feed(source);
    scanner.end();
  });
  return root!;
}

export const child = (element: XmlElement | undefined, name: string): XmlElement | undefined =>
  element?.children.find((each) => each.name === name);

export const childrenNamed = (element: XmlElement | undefined, name: string): XmlElement[] =>
  element ? element.children.filter((each) => each.name === name) : [];

// The first element of that name on the path of child names.
export function path(element: XmlElement | undefined, ...names: string[]): XmlElement | undefined {
  let at = element;
  for (const name of names) at = child(at, name);
  return at;
}

export function descendants(element: XmlElement | undefined, name: string, found: XmlElement[] = []): XmlElement[] {
  for (const each of element?.children ?? []) {
    if (each.name === name) found.push(each);
    descendants(each, name, found);
  }
  return found;
}

export const flag = (value: string | undefined, fallback: boolean): boolean =>
  value === undefined ? fallback : value === '1' || value === 'true';

export function numberOf(value: string | undefined, fallback: number): number {
  if (value === undefined || value.trim() === '') return fallback;
  const parsed = Number(value);
  return Number.isFinite(parsed) ? parsed : fallback;
}
