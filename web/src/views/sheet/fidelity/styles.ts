import { type ColourContext, colourOf } from './colours';
import type { Theme } from './theme';
import { child, childrenNamed, flag, numberOf, path, type XmlElement } from './xml_tree';

// A cell format as CSS: the cell's own box, and its content's span.
export interface CellCss {
  base: string;
  content: string;
}

export interface TableStyleElement {
  type: string;
  dxfId: number | undefined;
  size: number;
}

export interface Styles {
  cellXfs: CellCss[];
  // Differential formats of rules and table styles.
  dxfs: string[];
  tableStyles: Map<string, TableStyleElement[]>;
}

const BORDER_STYLES: Record<string, string> = {
  hair: '0.5px dotted',
  thin: '1px solid',
  medium: '2px solid',
  thick: '3px solid',
  dotted: '1px dotted',
  dashed: '1px dashed',
  dashDot: '1px dashed',
  dashDotDot: '1px dashed',
  mediumDashed: '2px dashed',
  mediumDashDot: '2px dashed',
  mediumDashDotDot: '2px dashed',
  slantDashDot: '2px dashed',
  double: '3px double',
};
const BORDER_SIDES = ['left', 'right', 'top', 'bottom'];
const DEFAULT_BORDER_COLOUR = '#B7B7B7';
const FONT_FALLBACKS = '"PingFang SC","Microsoft YaHei",sans-serif';
const HORIZONTAL: Record<string, string> = { left: 'left', right: 'right', center: 'center', justify: 'justify', centerContinuous: 'center' };
const VERTICAL: Record<string, string> = { center: 'middle', top: 'top', bottom: 'bottom' };

export const joinCss = (...parts: (string | undefined)[]) => parts.filter((part) => part).join(';');

// A font name may not end the quoted family or start a rule of its own.
const safeFontName = (name: string) => name.replace(/[\u0000-\u001f"'\\;{}()<>]/g, '').slice(0, 200);

export function fontCss(font: XmlElement | undefined, colours: ColourContext, theme: Theme): string {
  if (!font) return '';
  const value = (name: string) => child(font, name)?.attributes.val;
  const on = (name: string) => child(font, name) !== undefined && flag(value(name), true);
  const size = numberOf(value('sz'), 0);
  const scheme = value('scheme');
  const name = value('name') ?? (scheme === 'major' ? theme.majorFont : scheme === 'minor' ? theme.minorFont : undefined);
  const underline = child(font, 'u') !== undefined && value('u') !== 'none';
  const lines = [underline ? 'underline' : '', on('strike') ? 'line-through' : ''].filter(Boolean).join(' ');
  const colour = colourOf(child(font, 'color'), colours);
  return joinCss(
    colour && `color:${colour}`,
    on('b') ? 'font-weight:600' : undefined,
    on('i') ? 'font-style:italic' : undefined,
    lines && `text-decoration:${lines}`,
    size > 0 && size < 500 ? `font-size:${size}pt` : undefined,
    name ? `font-family:"${safeFontName(name)}",${FONT_FALLBACKS}` : undefined,
  );
}

// In a differential format a pattern fill without a type is solid.
export function fillCss(fill: XmlElement | undefined, colours: ColourContext, differential = false): string {
  const pattern = child(fill, 'patternFill');
  if (pattern) {
    const type = pattern.attributes.patternType ?? (differential ? 'solid' : 'none');
    if (type === 'none') return '';
    const colour = colourOf(child(pattern, 'fgColor'), colours) ?? colourOf(child(pattern, 'bgColor'), colours);
    return colour ? `background:${colour}` : '';
  }
  const gradient = child(fill, 'gradientFill');
  const stops = childrenNamed(gradient, 'stop');
  if (!gradient || stops.length < 2) return '';
  const parts = stops.map((stop) => `${colourOf(child(stop, 'color'), colours) ?? '#FFFFFF'} ${numberOf(stop.attributes.position, 0) * 100}%`);
  return `background:linear-gradient(${numberOf(gradient.attributes.degree, 0)}deg,${parts.join(',')})`;
}

export function borderCss(border: XmlElement | undefined, colours: ColourContext): string {
  return joinCss(
    ...BORDER_SIDES.map((side) => {
      const edge = child(border, side);
      const style = edge?.attributes.style;
      if (!edge || !style || style === 'none') return undefined;
      const colour = colourOf(child(edge, 'color'), colours) ?? DEFAULT_BORDER_COLOUR;
      return `border-${side}:${BORDER_STYLES[style] ?? '1px solid'} ${colour}`;
    }),
  );
}

export function alignmentCss(alignment: XmlElement | undefined): CellCss {
  const a = alignment?.attributes ?? {};
  const indent = Math.min(250, Math.max(0, numberOf(a.indent, 0)));
  const rotation = numberOf(a.textRotation, 0);
  const base = joinCss(
    HORIZONTAL[a.horizontal ?? ''] && `text-align:${HORIZONTAL[a.horizontal!]}`,
    VERTICAL[a.vertical ?? ''] && `vertical-align:${VERTICAL[a.vertical!]}`,
    flag(a.wrapText, false) ? 'white-space:pre-wrap;overflow-wrap:anywhere' : undefined,
    indent > 0 ? `padding-left:${indent * 12}px` : undefined,
  );
  const content = joinCss(
    flag(a.shrinkToFit, false) ? 'display:inline-block;max-width:100%;font-size:90%' : undefined,
    rotationCss(rotation),
  );
  return { base, content };
}

function rotationCss(rotation: number): string | undefined {
  if (rotation === 255) return 'writing-mode:vertical-rl;text-orientation:mixed';
  if (rotation >= 1 && rotation <= 90) return `display:inline-block;transform:rotate(-${rotation}deg)`;
  if (rotation >= 91 && rotation <= 180) return `display:inline-block;transform:rotate(${rotation - 90}deg)`;
  return undefined;
}

interface Format {
  fontId?: string;
  fillId?: string;
  borderId?: string;
  alignment?: XmlElement;
}

const formatOf = (xf: XmlElement): Format => ({
  fontId: xf.attributes.fontId,
  fillId: xf.attributes.fillId,
  borderId: xf.attributes.borderId,
  alignment: child(xf, 'alignment'),
});

// The cell's own settings over its parent style's.
const merged = (own: Format, parent: Format | undefined): Format => ({
  fontId: own.fontId ?? parent?.fontId,
  fillId: own.fillId ?? parent?.fillId,
  borderId: own.borderId ?? parent?.borderId,
  alignment: own.alignment ?? parent?.alignment,
});

function differentialCss(dxf: XmlElement, colours: ColourContext, theme: Theme): string {
  return joinCss(fontCss(child(dxf, 'font'), colours, theme), fillCss(child(dxf, 'fill'), colours, true), borderCss(child(dxf, 'border'), colours));
}

export function readStyles(root: XmlElement | null, colours: ColourContext, theme: Theme): Styles {
  const list = (...names: string[]) => path(root ?? undefined, ...names)?.children ?? [];
  const fonts = list('fonts').map((font) => fontCss(font, colours, theme));
  const fills = list('fills').map((fill) => fillCss(fill, colours));
  const borders = list('borders').map((border) => borderCss(border, colours));
  const parents = list('cellStyleXfs').map(formatOf);
  const pick = (values: string[], id: string | undefined) => (id === undefined ? undefined : values[Number(id)]);
  const cellXfs = list('cellXfs').map((xf) => {
    const format = merged(formatOf(xf), xf.attributes.xfId === undefined ? undefined : parents[Number(xf.attributes.xfId)]);
    const alignment = alignmentCss(format.alignment);
    return {
      base: joinCss(pick(fonts, format.fontId), pick(fills, format.fillId), pick(borders, format.borderId), alignment.base),
      content: alignment.content,
    };
  });
  const dxfs = list('dxfs').map((dxf) => differentialCss(dxf, colours, theme));
  const tableStyles = new Map<string, TableStyleElement[]>();
  for (const style of childrenNamed(path(root ?? undefined, 'tableStyles'), 'tableStyle')) {
    tableStyles.set(
      style.attributes.name ?? '',
      childrenNamed(style, 'tableStyleElement').map((element) => ({
        type: element.attributes.type ?? 'wholeTable',
        dxfId: element.attributes.dxfId === undefined ? undefined : numberOf(element.attributes.dxfId, 0),
        size: numberOf(element.attributes.size, 1),
      })),
    );
  }
  return { cellXfs, dxfs, tableStyles };
}
