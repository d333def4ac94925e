import { unzipSync } from 'fflate';
import { drawingsOf, type Drawing } from './docx_drawings';
import { attr, descendants as all, isHexColor, kid, kids, type ThemeColors } from './docx_xml';

// What docx-preview leaves out, read from the package's XML: theme fonts, page geometry and the
// table-style formats of every table cell. Pure: the XML parser is handed in.

export type Side = 'top' | 'right' | 'bottom' | 'left';
export const SIDES: Side[] = ['top', 'right', 'bottom', 'left'];

export interface Border {
  style: 'none' | 'solid' | 'double' | 'dashed' | 'dotted';
  widthPt: number;
  color: string;
}

export interface CellFormat {
  borders: Partial<Record<Side, Border>>;
  fill?: string;
  padding: Partial<Record<Side, number>>;
}

export interface SectionGeometry {
  widthPt: number;
  heightPt: number;
  marginTopPt: number;
  marginRightPt: number;
  marginBottomPt: number;
  marginLeftPt: number;
}

export interface FidelityModel {
  themeCss: string;
  sections: SectionGeometry[];
  tables: CellFormat[][][];
  // Per table, how many leading rows repeat as a header on each page.
  headerRows: number[];
  drawings: Drawing[];
}

export type ParseXml = (text: string) => Document;

export const FIDELITY_PACKAGE_LIMIT = 268_435_456;
export const FIDELITY_MEMBER_LIMIT = 32 * 1024 * 1024;

const DEFAULT_SECTION: SectionGeometry = {
  widthPt: 612,
  heightPt: 792,
  marginTopPt: 72,
  marginRightPt: 72,
  marginBottomPt: 72,
  marginLeftPt: 72,
};

const THEME_MEMBER = /^word\/theme\/theme\d+\.xml$/i;

// The members the model reads, each checked against the text limit before and after inflating.
function readMembers(bytes: Uint8Array): Map<string, string> {
  if (bytes.length > FIDELITY_PACKAGE_LIMIT) throw new Error('DOCX package is too large for fidelity analysis');
  const wanted = (name: string) => name === 'word/document.xml' || name === 'word/styles.xml' || THEME_MEMBER.test(name);
  const files = unzipSync(bytes, {
    filter: (file) => {
      if (!wanted(file.name)) return false;
      if (file.originalSize > FIDELITY_MEMBER_LIMIT) throw new Error(`${file.name} is too large for fidelity analysis`);
      return true;
    },
  });
  const texts = new Map<string, string>();
  for (const name of Object.keys(files).sort()) {
    if (files[name]!.length > FIDELITY_MEMBER_LIMIT) throw new Error(`${name} is too large for fidelity analysis`);
    texts.set(name, new TextDecoder().decode(files[name]));
  }
  return texts;
}

function parse(text: string | undefined, parseXml: ParseXml): Document | null {
  if (text === undefined) return null;
  const document = parseXml(text);
  const error = document.getElementsByTagName('parsererror')[0];
  if (error) throw new Error(error.textContent?.trim() || 'invalid DOCX XML');
  return document;
}

const number = (value: string | null): number | null => {
  if (value === null) return null;
  const parsed = Number(value);
  return Number.isFinite(parsed) ? parsed : null;
};

export function buildFidelityModel(bytes: Uint8Array, parseXml: ParseXml): FidelityModel {
  const members = readMembers(bytes);
  const document = parse(members.get('word/document.xml'), parseXml);
  const styles = parse(members.get('word/styles.xml'), parseXml);
  const themeName = [...members.keys()].find((name) => THEME_MEMBER.test(name));
  const theme = parse(themeName ? members.get(themeName) : undefined, parseXml);
  const colors = themeColors(theme);
  const fonts = themeFontLists(theme, styles);
  return {
    themeCss: themeCss(fonts),
    sections: sections(document),
    tables: tables(document, styles, colors),
    headerRows: layoutTables(document).map(headerRowCount),
    drawings: drawingsOf(document, colors, fonts),
  };
}

// Sections ---------------------------------------------------------------------------------------

export function sections(document: Document | null): SectionGeometry[] {
  const found = all(document, 'sectPr').map((sectPr) => {
    const size = kid(sectPr, 'pgSz');
    const margins = kid(sectPr, 'pgMar');
    const pt = (element: Element | null, name: string, fallback: number) => {
      const twips = number(attr(element, name));
      return twips === null ? fallback : twips / 20;
    };
    return {
      widthPt: pt(size, 'w', DEFAULT_SECTION.widthPt),
      heightPt: pt(size, 'h', DEFAULT_SECTION.heightPt),
      marginTopPt: pt(margins, 'top', 72),
      marginRightPt: pt(margins, 'right', 72),
      marginBottomPt: pt(margins, 'bottom', 72),
      marginLeftPt: pt(margins, 'left', 72),
    };
  });
  return found.length > 0 ? found : [{ ...DEFAULT_SECTION }];
}

// Theme fonts and colours ------------------------------------------------------------------------

type Script = 'Hans' | 'Hant' | 'Jpan' | 'Hang';

export function scriptOf(styles: Document | null): Script {
  const lang = all(styles, 'lang').find((element) => attr(element, 'eastAsia') !== null || attr(element, 'val') !== null);
  const value = (attr(lang, 'eastAsia') ?? attr(lang, 'val') ?? '').toLowerCase();
  if (/^zh[-_](tw|hk|mo|hant)/.test(value)) return 'Hant';
  if (value.startsWith('zh') || value.includes('hans')) return 'Hans';
  if (value.startsWith('ja')) return 'Jpan';
  if (value.startsWith('ko')) return 'Hang';
  return 'Hans';
}

function cleanFontName(name: string | null): string {
  // eslint-disable-next-line no-control-regex
  return (name ?? '').replace(/[\u0000-\u001f\u007f;{}]/g, '').trim().slice(0, 160);
}

export function fontList(names: (string | null)[], generic: string): string {
  const unique = [...new Set(names.map(cleanFontName).filter((name) => name !== ''))];
  return [...unique.map((name) => `"${name.replace(/["\\]/g, '\\$&')}"`), generic].join(', ');
}

const FALLBACKS = { major: ['Songti SC', 'SimSun'], minor: ['PingFang SC', 'Microsoft YaHei'] };
const SLOTS = ['HAnsi', 'Ascii', 'EastAsia', 'Bidi'];

export function themeFontLists(theme: Document | null, styles: Document | null): { major: string; minor: string } {
  const script = scriptOf(styles);
  const list = (which: 'major' | 'minor') => {
    const font = all(theme, `${which}Font`)[0] ?? null;
    const scripted = (name: string) => attr(kids(font, 'font').find((entry) => attr(entry, 'script') === name), 'typeface');
    return fontList(
      [attr(kid(font, 'latin'), 'typeface'), scripted(script), attr(kid(font, 'ea'), 'typeface'), scripted('Hans'), ...FALLBACKS[which]],
      which === 'major' ? 'serif' : 'sans-serif',
    );
  };
  return { major: list('major'), minor: list('minor') };
}

function themeCss(lists: { major: string; minor: string }): string {
  const declarations = (['major', 'minor'] as const).flatMap((which) =>
    SLOTS.map((slot) => `--docx-${which}${slot}-font: ${lists[which]};`),
  );
  return `.docx { ${declarations.join(' ')} }`;
}

const THEME_COLOR_SLOTS: Record<string, string> = {
  dark1: 'dk1', text1: 'dk1', light1: 'lt1', background1: 'lt1', dark2: 'dk2', text2: 'dk2', light2: 'lt2',
  background2: 'lt2', hyperlink: 'hlink', followedHyperlink: 'folHlink',
};

function themeColors(theme: Document | null): ThemeColors {
  const colors: ThemeColors = new Map();
  const scheme = all(theme, 'clrScheme')[0];
  for (const entry of Array.from(scheme?.children ?? [])) {
    const value = attr(kid(entry, 'srgbClr'), 'val') ?? attr(kid(entry, 'sysClr'), 'lastClr');
    if (isHexColor(value)) colors.set(entry.localName, `#${value}`);
  }
  return colors;
}

function colorOf(hex: string | null, themeName: string | null, colors: ThemeColors): string | null {
  if (isHexColor(hex)) return `#${hex}`;
  if (themeName) return colors.get(THEME_COLOR_SLOTS[themeName] ?? themeName) ?? null;
  return null;
}

// Tables -----------------------------------------------------------------------------------------

type TableSide = Side | 'insideH' | 'insideV';
const SIDE_NAMES: Record<string, TableSide> = {
  top: 'top', bottom: 'bottom', left: 'left', start: 'left', right: 'right', end: 'right', insideH: 'insideH', insideV: 'insideV',
};

export function borderOf(element: Element, colors: ThemeColors): Border {
  const value = (attr(element, 'val') ?? '').toLowerCase();
  const style: Border['style'] =
    value === 'none' || value === 'nil' ? 'none'
    : value === 'double' ? 'double'
    : value.includes('dash') ? 'dashed'
    : value.includes('dot') ? 'dotted'
    : 'solid';
  const size = number(attr(element, 'sz'));
  const widthPt = size === null ? 0.75 : Math.min(12, Math.max(0.25, size / 8));
  return { style, widthPt, color: colorOf(attr(element, 'color'), attr(element, 'themeColor'), colors) ?? '#000000' };
}

function borderSet(container: Element | null, colors: ThemeColors): Partial<Record<TableSide, Border>> {
  const borders: Partial<Record<TableSide, Border>> = {};
  for (const element of Array.from(container?.children ?? [])) {
    const side = SIDE_NAMES[element.localName];
    if (side) borders[side] = borderOf(element, colors);
  }
  return borders;
}

function marginSet(container: Element | null): Partial<Record<Side, number>> {
  const margins: Partial<Record<Side, number>> = {};
  for (const element of Array.from(container?.children ?? [])) {
    const side = SIDE_NAMES[element.localName];
    const width = number(attr(element, 'w'));
    if (side && side !== 'insideH' && side !== 'insideV' && width !== null) margins[side] = width / 20;
  }
  return margins;
}

function cellFormatOf(tcPr: Element | null, colors: ThemeColors): CellFormat {
  const format: CellFormat = { borders: {}, padding: marginSet(kid(tcPr, 'tcMar')) };
  const borders = borderSet(kid(tcPr, 'tcBorders'), colors);
  for (const side of SIDES) if (borders[side]) format.borders[side] = borders[side];
  const shading = kid(tcPr, 'shd');
  const fill = colorOf(attr(shading, 'fill'), attr(shading, 'themeFill'), colors);
  if (fill) format.fill = fill;
  return format;
}

export function mergeFormats(...formats: CellFormat[]): CellFormat {
  const merged: CellFormat = { borders: {}, padding: {} };
  for (const format of formats) {
    Object.assign(merged.borders, format.borders);
    Object.assign(merged.padding, format.padding);
    if (format.fill !== undefined) merged.fill = format.fill;
  }
  return merged;
}

interface TableStyle {
  cell: CellFormat;
  borders: Partial<Record<TableSide, Border>>;
  margins: Partial<Record<Side, number>>;
  conditions: Record<string, CellFormat>;
}

const emptyStyle = (): TableStyle => ({ cell: { borders: {}, padding: {} }, borders: {}, margins: {}, conditions: {} });

function tableStyles(styles: Document | null, colors: ThemeColors): (id: string | null) => TableStyle {
  const byId = new Map<string, Element>();
  for (const style of all(styles, 'style')) {
    const id = attr(style, 'styleId');
    if (attr(style, 'type') === 'table' && id !== null) byId.set(id, style);
  }
  const resolve = (id: string | null, chain: Set<string>): TableStyle => {
    const element = id === null ? undefined : byId.get(id);
    if (!element || chain.has(id!)) return emptyStyle();
    chain.add(id!);
    const base = resolve(attr(kid(element, 'basedOn'), 'val'), chain);
    const tblPr = kid(element, 'tblPr');
    const conditions = { ...base.conditions };
    for (const conditional of kids(element, 'tblStylePr')) {
      const type = attr(conditional, 'type');
      if (type === null) continue;
      const own = cellFormatOf(kid(conditional, 'tcPr'), colors);
      conditions[type] = conditions[type] ? mergeFormats(conditions[type], own) : own;
    }
    return {
      cell: mergeFormats(base.cell, cellFormatOf(kid(element, 'tcPr'), colors)),
      borders: { ...base.borders, ...borderSet(kid(tblPr, 'tblBorders'), colors) },
      margins: { ...base.margins, ...marginSet(kid(tblPr, 'tblCellMar')) },
      conditions,
    };
  };
  return (id) => resolve(id, new Set());
}

const LOOK_BITS: Record<string, number> = { firstRow: 0x20, lastRow: 0x40, firstColumn: 0x80, lastColumn: 0x100, noHBand: 0x200 };
const LOOK_DEFAULTS: Record<string, boolean> = { firstRow: true, lastRow: false, firstColumn: false, lastColumn: false, noHBand: false };

function lookOf(tblLook: Element | null): Record<string, boolean> {
  const look: Record<string, boolean> = {};
  const hex = attr(tblLook, 'val');
  const bits = hex !== null && /^[0-9a-f]+$/i.test(hex) ? Number.parseInt(hex, 16) : null;
  for (const name of Object.keys(LOOK_DEFAULTS)) {
    const value = attr(tblLook, name);
    if (value !== null) look[name] = !['0', 'false', 'off'].includes(value.toLowerCase());
    else if (bits !== null) look[name] = (bits & LOOK_BITS[name]!) !== 0;
    else look[name] = LOOK_DEFAULTS[name]!;
  }
  return look;
}

export function conditionsFor(r: number, rows: number, c: number, columns: number, look: Record<string, boolean>): string[] {
  const applied: string[] = [];
  if (r === 0 && look.firstRow) applied.push('firstRow');
  if (r === rows - 1 && look.lastRow) applied.push('lastRow');
  if (c === 0 && look.firstColumn) applied.push('firstCol');
  if (c === columns - 1 && look.lastColumn) applied.push('lastCol');
  if (!look.noHBand) applied.push(r % 2 === 0 ? 'band1Horz' : 'band2Horz');
  return applied;
}

const isOn = (element: Element | null) => {
  const value = attr(element, 'val');
  return element !== null && (value === null || !['0', 'false', 'off'].includes(value.toLowerCase()));
};

function headerRowCount(table: Element): number {
  const rows = kids(table, 'tr');
  const count = rows.findIndex((row) => !isOn(kid(kid(row, 'trPr'), 'tblHeader')));
  return count === -1 ? rows.length : count;
}

// Tables in document order, those inside text boxes left out.
function layoutTables(document: Document | null): Element[] {
  const inTextBox = (table: Element) => {
    for (let parent = table.parentElement; parent; parent = parent.parentElement) if (parent.localName === 'txbxContent') return true;
    return false;
  };
  return all(document, 'tbl').filter((table) => !inTextBox(table));
}

function tables(document: Document | null, styles: Document | null, colors: ThemeColors): CellFormat[][][] {
  const styleOf = tableStyles(styles, colors);
  return layoutTables(document)
    .map((table) => {
      const tblPr = kid(table, 'tblPr');
      const style = styleOf(attr(kid(tblPr, 'tblStyle'), 'val'));
      const borders = { ...style.borders, ...borderSet(kid(tblPr, 'tblBorders'), colors) };
      const padding = { ...style.margins, ...marginSet(kid(tblPr, 'tblCellMar')) };
      const look = lookOf(kid(tblPr, 'tblLook'));
      const rows = kids(table, 'tr');
      return rows.map((row, r) => {
        const cells = kids(row, 'tc');
        return cells.map((cell, c) => {
          const edge: CellFormat = { borders: {}, padding };
          const pick = (side: Side, from: TableSide) => {
            if (borders[from]) edge.borders[side] = borders[from];
          };
          pick('top', r === 0 ? 'top' : 'insideH');
          pick('left', c === 0 ? 'left' : 'insideV');
          if (r === rows.length - 1) pick('bottom', 'bottom');
          if (c === cells.length - 1) pick('right', 'right');
          const conditional = conditionsFor(r, rows.length, c, cells.length, look)
            .map((name) => style.conditions[name])
            .filter((format): format is CellFormat => format !== undefined);
          return mergeFormats(style.cell, edge, ...conditional, cellFormatOf(kid(cell, 'tcPr'), colors));
        });
      });
    });
}
