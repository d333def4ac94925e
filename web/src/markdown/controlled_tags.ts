// The controlled inline tags (underline, text colour, background colour) in their one
// canonical spelling, and the reader that recognises them among other inline HTML.
import { isPaletteToken, paletteColour } from './appearance_palette.ts';

export type ControlledKind = 'underline' | 'text-color' | 'background-color';

export interface ControlledTag {
  kind: ControlledKind;
  tagName: 'u' | 'span';
  token: string | null;
}

export const NESTING_ORDER: Record<ControlledKind, number> = {
  underline: 0,
  'text-color': 1,
  'background-color': 2,
};

export function controlledOpen(kind: ControlledKind, token?: string | null): string {
  if (kind === 'underline') return '<u data-tiru-format="underline">';
  const colour = token ? paletteColour(token) : undefined;
  if (!colour) throw new Error(`${kind} requires a controlled color token`);
  return kind === 'text-color'
    ? `<span data-tiru-text-color="${colour.token}" style="color:${colour.text}">`
    : `<span data-tiru-background-color="${colour.token}" style="background-color:${colour.background}">`;
}

export function controlledClose(kind: ControlledKind): string {
  return kind === 'underline' ? '</u>' : '</span>';
}

const OPEN_TAG = /^<\s*([A-Za-z][A-Za-z0-9-]*)((?:\s*[A-Za-z_:][A-Za-z0-9_.:-]*\s*=\s*(?:"[^"]*"|'[^']*'))*)\s*>$/;
const ATTRIBUTE = /\s*([A-Za-z_:][A-Za-z0-9_.:-]*)\s*=\s*(?:"([^"]*)"|'([^']*)')/gy;

// Attribute names in lower case, each once; null for anything but quoted name=value pairs.
export function readTagAttributes(source: string): Map<string, string> | null {
  const attributes = new Map<string, string>();
  ATTRIBUTE.lastIndex = 0;
  let end = 0;
  for (let match = ATTRIBUTE.exec(source); match; match = ATTRIBUTE.exec(source)) {
    const name = match[1]!.toLowerCase();
    if (attributes.has(name)) return null;
    attributes.set(name, match[2] ?? match[3] ?? '');
    end = ATTRIBUTE.lastIndex;
  }
  return source.slice(end).trim() === '' ? attributes : null;
}

function styleMatches(style: string | undefined, property: string, value: string): boolean {
  return style !== undefined && style.toLowerCase().replace(/\s+/g, '') === `${property}:${value}`;
}

export function parseControlledTag(text: string): ControlledTag | null {
  const match = OPEN_TAG.exec(text);
  if (!match) return null;
  const tagName = match[1]!.toLowerCase();
  const attributes = readTagAttributes(match[2]!);
  if (!attributes) return null;
  if (tagName === 'u') {
    const format = attributes.get('data-tiru-format');
    return attributes.size === 1 && format?.toLowerCase() === 'underline' ? { kind: 'underline', tagName, token: null } : null;
  }
  if (tagName !== 'span' || attributes.size !== 2) return null;
  const style = attributes.get('style');
  const textToken = attributes.get('data-tiru-text-color')?.toLowerCase();
  if (isPaletteToken(textToken)) {
    return styleMatches(style, 'color', paletteColour(textToken)!.text) ? { kind: 'text-color', tagName, token: textToken } : null;
  }
  const backgroundToken = attributes.get('data-tiru-background-color')?.toLowerCase();
  if (isPaletteToken(backgroundToken)) {
    return styleMatches(style, 'background-color', paletteColour(backgroundToken)!.background)
      ? { kind: 'background-color', tagName, token: backgroundToken }
      : null;
  }
  return null;
}

export function parseControlledClose(text: string): 'u' | 'span' | null {
  const match = /^<\/\s*([A-Za-z][A-Za-z0-9-]*)\s*>$/.exec(text);
  const name = match?.[1]?.toLowerCase();
  return name === 'u' || name === 'span' ? name : null;
}

// Every comment and tag of a text, in order.
const HTML_ITEM = /<!--[\s\S]*?-->|<\/?[A-Za-z][^<>]*>/g;
const BLANK_LINE = /\n[ \t\f\v]*\r?\n|\r[ \t\f\v]*\r/;

export function checkControlledInline(markdown: string): { hasHtml: boolean; controlled: boolean } {
  const stack: ControlledTag[] = [];
  let hasHtml = false;
  let previousEnd = 0;
  for (const match of markdown.matchAll(HTML_ITEM)) {
    const item = match[0];
    hasHtml = true;
    const between = markdown.slice(previousEnd, match.index);
    previousEnd = match.index + item.length;
    if (stack.length > 0 && BLANK_LINE.test(between)) return { hasHtml, controlled: false };
    if (item.startsWith('<!--')) return { hasHtml, controlled: false };
    if (item.startsWith('</')) {
      const closing = parseControlledClose(item);
      if (!closing || stack.at(-1)?.tagName !== closing) return { hasHtml, controlled: false };
      stack.pop();
      continue;
    }
    const tag = parseControlledTag(item);
    const top = stack.at(-1);
    if (!tag || (top && NESTING_ORDER[tag.kind] <= NESTING_ORDER[top.kind])) return { hasHtml, controlled: false };
    stack.push(tag);
  }
  return { hasHtml, controlled: stack.length === 0 };
}
