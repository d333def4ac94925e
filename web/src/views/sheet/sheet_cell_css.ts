// A cell's own style as the workbook reader keeps it, as CSS declarations.
type Colour = { rgb?: string } | undefined;
type Border = { style?: string; color?: Colour } | undefined;

export interface ReaderCellStyle {
  patternType?: string;
  fgColor?: Colour;
  font?: { color?: Colour; bold?: boolean; italic?: boolean; strike?: boolean; underline?: boolean; sz?: number | string; name?: string };
  alignment?: { horizontal?: string; vertical?: string; wrapText?: boolean };
  border?: { top?: Border; right?: Border; bottom?: Border; left?: Border };
}

const MUTED_LINE = 'var(--c-line-33, #d6d4cd)';

// 6 or 8 hex digits, the last 6 used.
export function cssColour(colour: Colour): string | null {
  const rgb = colour?.rgb;
  return typeof rgb === 'string' && /^([0-9a-f]{2})?[0-9a-f]{6}$/i.test(rgb) ? `#${rgb.slice(-6)}` : null;
}

// Control characters and ";{}()\" removed, at most 200 characters, quoted.
export const cssFontName = (name: string) => `"${name.replace(/[\u0000-\u001f\u007f;{}()\\"]/g, '').slice(0, 200)}"`;

const HORIZONTAL = new Set(['left', 'right', 'center', 'justify']);
const VERTICAL_MIDDLE = new Set(['center', 'distributed', 'justify']);
const KEPT_BORDERS = new Set(['dotted', 'dashed', 'double']);

export function hasHorizontalAlignment(style: ReaderCellStyle | undefined): boolean {
  return HORIZONTAL.has(style?.alignment?.horizontal ?? '');
}

export function readerCellCss(style: ReaderCellStyle | undefined): string {
  if (!style || typeof style !== 'object') return '';
  const out: string[] = [];
  const fill = cssColour(style.fgColor);
  if (style.patternType && style.patternType !== 'none' && fill) out.push(`background:${fill}`);
  const font = style.font;
  if (font) {
    const colour = cssColour(font.color);
    if (colour) out.push(`color:${colour}`);
    if (font.bold) out.push('font-weight:600');
    if (font.italic) out.push('font-style:italic');
    const lines = [font.strike ? 'line-through' : '', font.underline ? 'underline' : ''].filter(Boolean);
    if (lines.length > 0) out.push(`text-decoration:${lines.join(' ')}`);
    const size = Number(font.sz);
    if (Number.isFinite(size) && size > 0) out.push(`font-size:${Math.round(size)}pt`);
    if (typeof font.name === 'string' && font.name.trim()) out.push(`font-family:${cssFontName(font.name)}`);
  }
  const alignment = style.alignment;
  if (alignment) {
    if (HORIZONTAL.has(alignment.horizontal ?? '')) out.push(`text-align:${alignment.horizontal}`);
    const vertical = alignment.vertical;
    if (vertical) out.push(`vertical-align:${VERTICAL_MIDDLE.has(vertical) ? 'middle' : vertical === 'top' || vertical === 'bottom' ? vertical : 'middle'}`);
    if (alignment.wrapText) out.push('white-space:pre-wrap');
  }
  for (const side of ['top', 'right', 'bottom', 'left'] as const) {
    const border = style.border?.[side];
    if (!border?.style) continue;
    const kind = KEPT_BORDERS.has(border.style) ? border.style : 'solid';
    out.push(`border-${side}:1px ${kind} ${cssColour(border.color) ?? MUTED_LINE}`);
  }
  return out.join(';');
}
