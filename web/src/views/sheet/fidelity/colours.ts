import { child, numberOf, path, type XmlElement } from './xml_tree';

// lt1, dk1, lt2, dk2, accent1-accent6, hlink, folHlink.
export const THEME_SLOTS = ['lt1', 'dk1', 'lt2', 'dk2', 'accent1', 'accent2', 'accent3', 'accent4', 'accent5', 'accent6', 'hlink', 'folHlink'];
export const DEFAULT_THEME_COLOURS = [
  '#FFFFFF', '#000000', '#E7E6E6', '#44546A', '#4472C4', '#ED7D31',
  '#A5A5A5', '#FFC000', '#5B9BD5', '#70AD47', '#0563C1', '#954F72',
];

// The legacy 64-entry palette that `indexed` colours name unless the workbook lists its own.
export const LEGACY_PALETTE = [
  '000000', 'FFFFFF', 'FF0000', '00FF00', '0000FF', 'FFFF00', 'FF00FF', '00FFFF',
  '000000', 'FFFFFF', 'FF0000', '00FF00', '0000FF', 'FFFF00', 'FF00FF', '00FFFF',
  '800000', '008000', '000080', '808000', '800080', '008080', 'C0C0C0', '808080',
  '9999FF', '993366', 'FFFFCC', 'CCFFFF', '660066', 'FF8080', '0066CC', 'CCCCFF',
  '000080', 'FF00FF', 'FFFF00', '00FFFF', '800080', '800000', '008080', '0000FF',
  '00CCFF', 'CCFFFF', 'CCFFCC', 'FFFF99', '99CCFF', 'FF99CC', 'CC99FF', 'FFCC99',
  '3366FF', '33CCCC', '99CC00', 'FFCC00', 'FF9900', 'FF6600', '666699', '969696',
  '003366', '339966', '003300', '333300', '993300', '993366', '333399', '333333',
].map((hex) => `#${hex}`);

export interface ColourContext {
  theme: string[];
  palette: string[];
}

const HEX = /^[0-9A-Fa-f]{6}([0-9A-Fa-f]{2})?$/;

// "FF4472C4" or "4472C4" as "#4472C4"; anything else is no colour.
export function hexColour(value: string | undefined): string | undefined {
  if (!value || !HEX.test(value)) return undefined;
  return `#${value.slice(-6).toUpperCase()}`;
}

// A theme colour element's own value: srgbClr val or sysClr lastClr.
export function drawingColour(element: XmlElement | undefined): string | undefined {
  return hexColour(child(element, 'srgbClr')?.attributes.val) ?? hexColour(child(element, 'sysClr')?.attributes.lastClr);
}

const channels = (hex: string) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
const toHex = (values: number[]) =>
  `#${values.map((value) => Math.round(Math.min(255, Math.max(0, value))).toString(16).padStart(2, '0')).join('').toUpperCase()}`;

// Below 0 darkens each channel towards black, above 0 lightens it towards white.
export function applyTint(hex: string, tint: number): string {
  const t = Math.min(1, Math.max(-1, tint));
  if (t === 0) return hex;
  return toHex(channels(hex).map((c) => (t < 0 ? c * (1 + t) : c * (1 - t) + 255 * t)));
}

export function mixColours(from: string, to: string, fraction: number): string {
  const a = channels(from);
  const b = channels(to);
  return toHex(a.map((value, i) => value + (b[i]! - value) * fraction));
}

export function rgba(hex: string, alpha: number): string {
  return `rgba(${channels(hex).join(',')},${alpha})`;
}

// A spreadsheet colour element (color, fgColor, bgColor, tabColor, …) as "#RRGGBB".
export function colourOf(element: XmlElement | undefined, context: ColourContext): string | undefined {
  if (!element) return undefined;
  const { rgb, theme, indexed, auto, tint } = element.attributes;
  const base =
    hexColour(rgb) ??
    (theme !== undefined ? context.theme[Number(theme)] : undefined) ??
    (indexed !== undefined ? context.palette[Number(indexed)] : undefined) ??
    (auto === '1' || auto === 'true' ? '#000000' : undefined) ??
    drawingColour(element);
  return base && tint !== undefined ? applyTint(base, numberOf(tint, 0)) : base;
}

// The workbook's own palette, when styles.xml lists one.
export function paletteOf(styles: XmlElement | null): string[] {
  const listed = path(styles ?? undefined, 'colors', 'indexedColors')?.children ?? [];
  const colours = listed.filter((each) => each.name === 'rgbColor').map((each) => hexColour(each.attributes.rgb) ?? '#000000');
  return colours.length > 0 ? colours : LEGACY_PALETTE;
}
