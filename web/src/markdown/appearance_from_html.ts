// Underline, colour and alignment read from pasted or dropped HTML.
import { isPaletteToken, paletteColour } from './appearance_palette.ts';
import { parseControlledTag, type ControlledTag } from './controlled_tags.ts';
import { openingTagText } from './html_fragment.ts';

function rgbText(hex: string): string {
  const value = Number.parseInt(hex.slice(1), 16);
  return `rgb(${(value >> 16) & 255}, ${(value >> 8) & 255}, ${value & 255})`;
}

// One declaration, no priority, whose value is the colour in hex or the browser's rgb form.
function styleIsColour(style: string, property: string, hex: string): boolean {
  const declarations = style.split(';').map((part) => part.trim()).filter(Boolean);
  if (declarations.length !== 1) return false;
  const match = /^([a-z-]+)\s*:\s*(.+)$/i.exec(declarations[0]!);
  if (!match || match[1]!.toLowerCase() !== property || /!important/i.test(match[2]!)) return false;
  const value = match[2]!.trim().toLowerCase();
  return value === hex || value === rgbText(hex);
}

export function controlledMarkFromElement(element: Element): ControlledTag | null {
  const tag = element.localName;
  if (tag === 'u' && element.hasAttribute('data-tiru-format')) return parseControlledTag(openingTagText(element));
  if (tag !== 'span') return null;
  const rebuilt = parseControlledTag(openingTagText(element));
  if (rebuilt) return rebuilt;
  const style = element.getAttribute('style');
  if (element.attributes.length !== 2 || style === null) return null;
  const textToken = element.getAttribute('data-tiru-text-color');
  if (isPaletteToken(textToken)) return styleIsColour(style, 'color', paletteColour(textToken)!.text) ? { kind: 'text-color', tagName: 'span', token: textToken } : null;
  const backgroundToken = element.getAttribute('data-tiru-background-color');
  if (isPaletteToken(backgroundToken)) {
    return styleIsColour(style, 'background-color', paletteColour(backgroundToken)!.background) ? { kind: 'background-color', tagName: 'span', token: backgroundToken } : null;
  }
  return null;
}

export function alignmentFromElement(element: Element): 'center' | 'right' | null {
  if (element.localName !== 'div' || element.attributes.length !== 1) return null;
  const align = element.getAttribute('data-tiru-align');
  return align === 'center' || align === 'right' ? align : null;
}
