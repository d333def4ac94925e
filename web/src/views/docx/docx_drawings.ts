import { attr, descendants, isHexColor, kid, kids, type ThemeColors } from './docx_xml';

// Drawings as Word lays them out, and the text boxes and simple shapes docx-preview does not draw.

export interface TextRun {
  text: string;
  bold: boolean;
  italic: boolean;
  underline: boolean;
  color: string | null;
  fontFamily: string | null;
  fontSizePt: number | null;
}

export interface BoxParagraph {
  runs: TextRun[];
  align: string | null;
  marginTopPt: number | null;
  marginBottomPt: number | null;
  marginLeftPt: number | null;
  marginRightPt: number | null;
  textIndentPt: number | null;
  lineHeight: string | null;
}

export interface Drawing {
  anchor: boolean;
  behindDocument: boolean;
  wrap: 'inline' | 'none' | 'square' | 'tight' | 'through' | 'topBottom' | 'unknown';
  alignX: string | null;
  widthPt: number | null;
  heightPt: number | null;
  distanceTopPt: number | null;
  distanceRightPt: number | null;
  distanceBottomPt: number | null;
  distanceLeftPt: number | null;
  presetGeometry: string | null;
  fill: string | null;
  outline: string | null;
  outlineWidthPt: number | null;
  verticalAnchor: string | null;
  insetTopPt: number | null;
  insetRightPt: number | null;
  insetBottomPt: number | null;
  insetLeftPt: number | null;
  paragraphs: BoxParagraph[];
}

export interface ThemeFontLists {
  major: string;
  minor: string;
}

const EMU_PER_PT = 12_700;
const WRAPS: Record<string, Drawing['wrap']> = {
  wrapNone: 'none', wrapSquare: 'square', wrapTight: 'tight', wrapThrough: 'through', wrapTopAndBottom: 'topBottom',
};
const RUN_FALLBACK_FONTS = '"PingFang SC", "Microsoft YaHei", sans-serif';

const first = (root: Element | null, name: string): Element | null => descendants(root, name)[0] ?? null;
const scaled = (value: string | null, divisor: number): number | null => {
  const number = value === null ? NaN : Number(value);
  return Number.isFinite(number) ? number / divisor : null;
};
const emu = (element: Element | null, name: string) => scaled(attr(element, name), EMU_PER_PT);
const twips = (element: Element | null, name: string) => scaled(attr(element, name), 20);
const isOn = (element: Element | null) =>
  element !== null && !['0', 'false', 'off', 'none'].includes((attr(element, 'val') ?? '').toLowerCase());

function solidColor(parent: Element | null, colors: ThemeColors): string | null {
  const fill = kid(parent, 'solidFill');
  const rgb = attr(kid(fill, 'srgbClr'), 'val');
  if (isHexColor(rgb)) return `#${rgb}`;
  const scheme = attr(kid(fill, 'schemeClr'), 'val');
  return scheme ? (colors.get(scheme) ?? null) : null;
}

function runFont(rPr: Element | null, fonts: ThemeFontLists): string | null {
  const rFonts = kid(rPr, 'rFonts');
  const themed = attr(rFonts, 'asciiTheme') ?? attr(rFonts, 'hAnsiTheme') ?? attr(rFonts, 'eastAsiaTheme');
  if (themed) return themed.startsWith('major') ? fonts.major : fonts.minor;
  const own = attr(rFonts, 'ascii') ?? attr(rFonts, 'hAnsi') ?? attr(rFonts, 'eastAsia');
  return own ? `"${own.replace(/["\\;{}]/g, '')}", ${RUN_FALLBACK_FONTS}` : null;
}

function runsOf(paragraph: Element, colors: ThemeColors, fonts: ThemeFontLists): TextRun[] {
  const runs: TextRun[] = [];
  for (const run of kids(paragraph, 'r')) {
    const rPr = kid(run, 'rPr');
    const colorValue = attr(kid(rPr, 'color'), 'val');
    const size = scaled(attr(kid(rPr, 'sz'), 'val'), 2);
    const format = {
      bold: isOn(kid(rPr, 'b')),
      italic: isOn(kid(rPr, 'i')),
      underline: isOn(kid(rPr, 'u')),
      color: isHexColor(colorValue) ? `#${colorValue}` : (colors.get(attr(kid(rPr, 'color'), 'themeColor') ?? '') ?? null),
      fontFamily: runFont(rPr, fonts),
      fontSizePt: size,
    };
    let text = '';
    for (const child of Array.from(run.children)) {
      if (child.localName === 't') text += child.textContent ?? '';
      else if (child.localName === 'tab') text += '\t';
      else if (child.localName === 'br') text += '\n';
    }
    const last = runs.at(-1);
    const same = last && (Object.keys(format) as (keyof typeof format)[]).every((key) => last[key] === format[key]);
    if (same) last.text += text;
    else runs.push({ text, ...format });
  }
  return runs;
}

function paragraphOf(paragraph: Element, colors: ThemeColors, fonts: ThemeFontLists): BoxParagraph {
  const pPr = kid(paragraph, 'pPr');
  const spacing = kid(pPr, 'spacing');
  const indent = kid(pPr, 'ind');
  const line = attr(spacing, 'line');
  const hanging = twips(indent, 'hanging');
  return {
    runs: runsOf(paragraph, colors, fonts),
    align: attr(kid(pPr, 'jc'), 'val'),
    marginTopPt: twips(spacing, 'before'),
    marginBottomPt: twips(spacing, 'after'),
    marginLeftPt: twips(indent, 'left') ?? twips(indent, 'start'),
    marginRightPt: twips(indent, 'right') ?? twips(indent, 'end'),
    textIndentPt: hanging !== null ? -hanging : twips(indent, 'firstLine'),
    lineHeight:
      line === null || !Number.isFinite(Number(line)) ? null
      : attr(spacing, 'lineRule') === 'auto' ? String(Number(line) / 240)
      : `${Number(line) / 20}pt`,
  };
}

export function drawingsOf(document: Document | null, colors: ThemeColors, fonts: ThemeFontLists): Drawing[] {
  return descendants(document, 'drawing').map((drawing) => {
      const anchor = kid(drawing, 'anchor');
      const place = anchor ?? kid(drawing, 'inline');
      const wrapElement = anchor ? Array.from(anchor.children).find((child) => child.localName.startsWith('wrap')) : undefined;
      const extent = kid(place, 'extent');
      const shapeProperties = first(place, 'spPr');
      const outline = kid(shapeProperties, 'ln');
      const body = first(place, 'bodyPr');
      const textBox = first(place, 'txbxContent');
      const behind = (attr(anchor, 'behindDoc') ?? '').toLowerCase();
      return {
        anchor: anchor !== null,
        behindDocument: behind === '1' || behind === 'true',
        wrap: anchor ? (wrapElement ? (WRAPS[wrapElement.localName] ?? 'unknown') : 'unknown') : 'inline',
        alignX: kid(kid(anchor, 'positionH'), 'align')?.textContent?.trim() ?? null,
        widthPt: emu(extent, 'cx'),
        heightPt: emu(extent, 'cy'),
        distanceTopPt: emu(place, 'distT'),
        distanceRightPt: emu(place, 'distR'),
        distanceBottomPt: emu(place, 'distB'),
        distanceLeftPt: emu(place, 'distL'),
        presetGeometry: attr(first(place, 'prstGeom'), 'prst'),
        fill: solidColor(shapeProperties, colors),
        outline: solidColor(outline, colors),
        outlineWidthPt: emu(outline, 'w'),
        verticalAnchor: attr(body, 'anchor'),
        insetTopPt: emu(body, 'tIns'),
        insetRightPt: emu(body, 'rIns'),
        insetBottomPt: emu(body, 'bIns'),
        insetLeftPt: emu(body, 'lIns'),
        paragraphs: kids(textBox, 'p').map((paragraph) => paragraphOf(paragraph, colors, fonts)),
      };
    });
}
