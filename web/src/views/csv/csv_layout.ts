// Reads CSV and TSV text without splitting it up front: the delimiter and data start
// come from the text's first lines, a one-pass index holds where every row starts, and
// only the rows that are shown are parsed.

export interface CsvLayout {
  delimiter: string;
  // Offset of the first data line (after a byte-order mark and a "sep=" line).
  dataStart: number;
}

export interface RowIndex {
  // Start offsets of the rows; only the first `count` entries are used.
  starts: Uint32Array;
  count: number;
  // End of the last row that holds more than line breaks.
  end: number;
}

const BOM = 0xfeff;
const LF = 10;
const CR = 13;
const QUOTE = 34;
const SNIFF_LIMIT = 65_536;
const CANDIDATES = [',', ';', '\t'];
const SEP_LINE = /^sep=(.)\s*$/i;

export function csvLayout(text: string, extension: string): CsvLayout {
  const start = text.charCodeAt(0) === BOM ? 1 : 0;
  const lineEnd = firstLineEnd(text, start);
  const sep = SEP_LINE.exec(text.slice(start, lineEnd));
  if (sep) return { delimiter: sep[1]!, dataStart: afterLineBreak(text, lineEnd) };
  if (extension === 'tsv') return { delimiter: '\t', dataStart: start };
  return { delimiter: sniffDelimiter(text, start), dataStart: start };
}

function firstLineEnd(text: string, from: number): number {
  let i = from;
  while (i < text.length && text.charCodeAt(i) !== LF && text.charCodeAt(i) !== CR) i++;
  return i;
}

function afterLineBreak(text: string, at: number): number {
  if (text.charCodeAt(at) === CR && text.charCodeAt(at + 1) === LF) return at + 2;
  return Math.min(text.length, at + 1);
}

// The most frequent of comma, semicolon and tab on the first line, outside quotes.
function sniffDelimiter(text: string, from: number): string {
  const counts = [0, 0, 0];
  const limit = Math.min(text.length, SNIFF_LIMIT);
  let quoted = false;
  for (let i = from; i < limit; i++) {
    const ch = text[i]!;
    if (ch === '"') quoted = !quoted;
    else if (!quoted && (ch === '\n' || ch === '\r')) break;
    else if (!quoted) {
      const which = CANDIDATES.indexOf(ch);
      if (which >= 0) counts[which]!++;
    }
  }
  let best = 0;
  for (let i = 1; i < counts.length; i++) if (counts[i]! > counts[best]!) best = i;
  return counts[best]! > 0 ? CANDIDATES[best]! : ',';
}

export function buildRowIndex(text: string, { delimiter, dataStart }: CsvLayout): RowIndex {
  const length = text.length;
  const hasLf = text.indexOf('\n', dataStart) >= 0;
  const breakCode = hasLf || text.indexOf('\r', dataStart) < 0 ? LF : CR;
  const delimiterCode = delimiter.charCodeAt(0);
  let starts = new Uint32Array(Math.max(16, Math.floor(length / 64) + 16));
  let count = 0;
  const push = (offset: number) => {
    if (count === starts.length) {
      const grown = new Uint32Array(starts.length * 2);
      grown.set(starts);
      starts = grown;
    }
    starts[count++] = offset;
  };

  if (dataStart < length) push(dataStart);
  let fieldStart = true;
  for (let i = dataStart; i < length; i++) {
    const code = text.charCodeAt(i);
    if (code === QUOTE && fieldStart) {
      // Inside a quoted field only a single quote ends it; "" stands for one quote.
      i++;
      for (;;) {
        if (i >= length) return finish(text, starts, count);
        if (text.charCodeAt(i) === QUOTE) {
          if (text.charCodeAt(i + 1) === QUOTE) i += 2;
          else break;
        } else i++;
      }
      fieldStart = false;
    } else if (code === breakCode) {
      if (i + 1 < length) push(i + 1);
      fieldStart = true;
    } else {
      fieldStart = code === delimiterCode || code === CR || code === LF;
    }
  }
  return finish(text, starts, count);
}

// Drops trailing rows made of nothing but line breaks.
function finish(text: string, starts: Uint32Array, count: number): RowIndex {
  let end = text.length;
  while (count > 0 && onlyLineBreaks(text, starts[count - 1]!, end)) {
    end = starts[count - 1]!;
    count--;
  }
  return { starts, count, end };
}

function onlyLineBreaks(text: string, from: number, to: number): boolean {
  for (let i = from; i < to; i++) {
    const code = text.charCodeAt(i);
    if (code !== LF && code !== CR) return false;
  }
  return true;
}

export function rowText(text: string, index: RowIndex, row: number): string {
  const from = index.starts[row]!;
  const to = row + 1 < index.count ? index.starts[row + 1]! : index.end;
  return text.slice(from, to);
}

export function parseRow(raw: string, delimiter: string): string[] {
  let end = raw.length;
  while (end > 0 && (raw[end - 1] === '\n' || raw[end - 1] === '\r')) end--;
  const row = raw.slice(0, end);
  const fields: string[] = [];
  let i = 0;
  for (;;) {
    let field = '';
    if (row[i] === '"') {
      i++;
      for (;;) {
        if (i >= row.length) return [...fields, field];
        if (row[i] === '"') {
          if (row[i + 1] === '"') {
            field += '"';
            i += 2;
          } else {
            i++;
            break;
          }
        } else field += row[i++];
      }
    }
    const next = row.indexOf(delimiter, i);
    const stop = next < 0 ? row.length : next;
    field += row.slice(i, stop);
    fields.push(field);
    if (next < 0) return fields;
    i = next + delimiter.length;
  }
}

export const PAGE_SIZE = 1000;

export interface RowPage {
  start: number;
  end: number;
}

// Pages of body rows (the header is row 0 and not counted).
export function rowPages(bodyRows: number): RowPage[] {
  const pages: RowPage[] = [];
  for (let start = 0; start < bodyRows; start += PAGE_SIZE) pages.push({ start, end: Math.min(bodyRows, start + PAGE_SIZE) });
  return pages;
}

export function clampPageStart(pageStart: number, bodyRows: number): number {
  const last = bodyRows > 0 ? Math.floor((bodyRows - 1) / PAGE_SIZE) * PAGE_SIZE : 0;
  return Math.min(pageStart, last);
}
