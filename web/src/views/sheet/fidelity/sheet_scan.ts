import { LAST_COLUMN, LAST_ROW, parseAddress } from './cell_address';
import { scanXml, XmlScanner } from './xml_scan';
import type { XmlElement } from './xml_tree';

export const SHEET_LIMITS = {
  columns: 10_000,
  rows: 200_000,
  cells: 200_000,
  tableParts: 1_000,
  conditionalBlocks: 500,
  validations: 10_000,
  drawingParts: 100,
};

// Elements kept from one captured block; a block larger than this is cut short.
const CAPTURE_ELEMENTS = 20_000;

export type CellValue = number | string;

export interface ScannedCell {
  row: number;
  col: number;
  style: number | undefined;
  value: CellValue;
}

export interface ScannedRow {
  ht?: number;
  hidden: boolean;
  outlineLevel: number;
  collapsed: boolean;
}

// What a sheet part holds for the model, read in one pass without a tree of sheetData.
export interface ScannedSheet {
  sheetPr?: XmlElement;
  sheetView?: XmlElement;
  sheetFormatPr?: XmlElement;
  cols: XmlElement[];
  rows: Map<number, ScannedRow>;
  // By cellKey.
  cells: Map<number, ScannedCell>;
  autoFilter?: XmlElement;
  validations: XmlElement[];
  conditionalBlocks: XmlElement[];
  tablePartIds: string[];
  drawingIds: string[];
}

// One number per cell: a string key per cell costs more than the rest of the scan.
export const cellKey = (row: number, col: number) => row * (LAST_COLUMN + 1) + col;

// Blocks outside sheetData kept whole, as small trees.
const CAPTURED = new Set(['sheetPr', 'sheetView', 'sheetFormatPr', 'col', 'autoFilter', 'dataValidation', 'conditionalFormatting']);

function cellValue(type: string | undefined, raw: string, inline: string, strings: string[]): CellValue {
  if (type === 's') return strings[Number(raw)] ?? '';
  if (type === 'inlineStr') return inline;
  if (type === 'str' || type === 'e') return raw;
  if (type === 'b') return raw.trim() === '1' || raw.trim() === 'true' ? 1 : 0;
  if (raw.trim() === '') return 0;
  const number = Number(raw);
  return Number.isFinite(number) ? number : raw;
}

export class SheetScan {
  readonly sheet: ScannedSheet = { cols: [], rows: new Map(), cells: new Map(), validations: [], conditionalBlocks: [], tablePartIds: [], drawingIds: [] };
  private readonly scanner: XmlScanner;
  private readonly path: string[] = [];
  private capture: { stack: XmlElement[]; elements: number } | null = null;
  private rowCount = 0;
  private row = -1;
  private rowKept = false;
  private col = -1;
  private cell: { col: number; style?: number; type?: string; raw: string; inline: string } | null = null;
  private views = 0;

  constructor(
    private readonly strings: string[],
    maxPending: number,
  ) {
    this.scanner = new XmlScanner({ open: (n, a) => this.open(n, a), close: (n) => this.close(n), text: (t) => this.text(t) }, maxPending);
  }

  feed(chunk: string): void {
    scanXml(() => this.scanner.feed(chunk));
  }

  end(): ScannedSheet {
    scanXml(() => this.scanner.end());
    return this.sheet;
  }

  private open(name: string, attributes: Record<string, string>): void {
    this.path.push(name);
    if (this.capture) {
      const { stack } = this.capture;
      const element: XmlElement = { name, attributes, children: [], text: '' };
      if (++this.capture.elements <= CAPTURE_ELEMENTS) stack[stack.length - 1]?.children.push(element);
      stack.push(element);
      return;
    }
    const parent = this.path[this.path.length - 2];
    if (parent === 'sheetData' && name === 'row') return this.openRow(attributes);
    if (parent === 'row' && name === 'c') return this.openCell(attributes);
    if (name === 'tablePart' && this.sheet.tablePartIds.length < SHEET_LIMITS.tableParts) this.pushId(this.sheet.tablePartIds, attributes.id);
    if (name === 'drawing' && parent === 'worksheet' && this.sheet.drawingIds.length < SHEET_LIMITS.drawingParts) this.pushId(this.sheet.drawingIds, attributes.id);
    if (CAPTURED.has(name) && this.wants(name)) this.capture = { stack: [{ name, attributes, children: [], text: '' }], elements: 1 };
  }

  private pushId(ids: string[], id: string | undefined): void {
    if (id) ids.push(id);
  }

  // Whether another block of that kind is within the sheet's limits.
  private wants(name: string): boolean {
    const sheet = this.sheet;
    switch (name) {
      case 'sheetView':
        return this.views++ === 0;
      case 'col':
        return sheet.cols.length < SHEET_LIMITS.columns;
      case 'dataValidation':
        return sheet.validations.length < SHEET_LIMITS.validations;
      case 'conditionalFormatting':
        return sheet.conditionalBlocks.length < SHEET_LIMITS.conditionalBlocks;
      default:
        return true;
    }
  }

  private captured(element: XmlElement): void {
    const sheet = this.sheet;
    switch (element.name) {
      case 'col':
        sheet.cols.push(element);
        break;
      case 'dataValidation':
        sheet.validations.push(element);
        break;
      case 'conditionalFormatting':
        sheet.conditionalBlocks.push(element);
        break;
      case 'sheetPr':
      case 'sheetView':
      case 'sheetFormatPr':
      case 'autoFilter':
        sheet[element.name as 'sheetPr' | 'sheetView' | 'sheetFormatPr' | 'autoFilter'] = element;
        break;
    }
  }

  private openRow(attributes: Record<string, string>): void {
    const stated = Number(attributes.r);
    this.row = Number.isInteger(stated) && stated >= 1 ? stated - 1 : this.row + 1;
    this.col = -1;
    this.rowKept = this.rowCount++ < SHEET_LIMITS.rows && this.row <= LAST_ROW;
    if (!this.rowKept) return;
    const ht = Number(attributes.ht);
    const hidden = attributes.hidden === '1' || attributes.hidden === 'true';
    const outlineLevel = Number(attributes.outlineLevel) || 0;
    const collapsed = attributes.collapsed === '1' || attributes.collapsed === 'true';
    if (attributes.ht !== undefined || hidden || outlineLevel || collapsed) {
      this.sheet.rows.set(this.row, { ht: Number.isFinite(ht) && attributes.ht !== undefined ? ht : undefined, hidden, outlineLevel, collapsed });
    }
  }

  private openCell(attributes: Record<string, string>): void {
    const point = attributes.r ? parseAddress(attributes.r) : null;
    if (attributes.r && !point) return;
    this.col = point ? point.col : this.col + 1;
    const row = point ? point.row : this.row;
    if (!this.rowKept || row !== this.row || this.col > LAST_COLUMN || this.sheet.cells.size >= SHEET_LIMITS.cells) return;
    const style = attributes.s === undefined ? undefined : Number(attributes.s);
    this.cell = { col: this.col, style: Number.isInteger(style) ? style : undefined, type: attributes.t, raw: '', inline: '' };
  }

  private text(value: string): void {
    if (this.capture) {
      const { stack } = this.capture;
      stack[stack.length - 1]!.text += value;
      return;
    }
    if (!this.cell) return;
    const at = this.path.length - 1;
    const name = this.path[at];
    if (name === 'v' && this.path[at - 1] === 'c') this.cell.raw += value;
    else if (name === 't' && this.path.includes('is') && !this.path.includes('rPh')) this.cell.inline += value;
  }

  private close(name: string): void {
    this.path.pop();
    if (this.capture) {
      const finished = this.capture.stack.pop()!;
      if (this.capture.stack.length === 0) {
        this.capture = null;
        this.captured(finished);
      }
      return;
    }
    if (name === 'c' && this.cell) {
      const { col, style, type, raw, inline } = this.cell;
      this.sheet.cells.set(cellKey(this.row, col), { row: this.row, col, style, value: cellValue(type, raw, inline, this.strings) });
      this.cell = null;
    }
  }
}
