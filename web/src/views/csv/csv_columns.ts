// Column widths of the table, measured on the header and the first rows of the page.

// Width in px of a text at 13 px; null when the page cannot measure text.
export type MeasureText = (text: string, header: boolean) => number | null;

const MEASURED_ROWS = 200;
const MEASURED_CHARS = 60;
const PADDING = 30;
const MIN_WIDTH = 64;
const MAX_WIDTH = 320;
const WIDE_FROM = 0x2e80;

export function estimateWidth(text: string): number {
  let width = 0;
  for (const ch of text) width += ch.codePointAt(0)! >= WIDE_FROM ? 13 : 8;
  return width;
}

export function columnCount(header: string[], rows: string[][]): number {
  return rows.reduce((most, row) => Math.max(most, row.length), header.length);
}

export function columnWidths(header: string[], rows: string[][], measure: MeasureText): number[] {
  const count = columnCount(header, rows);
  const widest = new Array<number>(count).fill(0);
  const take = (fields: string[], isHeader: boolean) => {
    fields.forEach((value, column) => {
      const sample = value.slice(0, MEASURED_CHARS);
      const width = measure(sample, isHeader) ?? estimateWidth(sample);
      widest[column] = Math.max(widest[column]!, width);
    });
  };
  take(header, true);
  rows.slice(0, MEASURED_ROWS).forEach((row) => take(row, false));
  return widest.map((width) => Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, Math.ceil(width + PADDING))));
}

// Measures with a canvas in the page's body font; null where no canvas context is available.
export function canvasMeasure(doc: Document): MeasureText {
  const context = doc.createElement('canvas').getContext('2d');
  const family = doc.body ? getComputedStyle(doc.body).fontFamily : 'sans-serif';
  return (text, header) => {
    if (!context) return null;
    context.font = `${header ? 600 : 400} 13px ${family}`;
    return context.measureText(text).width;
  };
}
