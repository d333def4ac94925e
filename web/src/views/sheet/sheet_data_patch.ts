// Cell edits written into one sheet part's sheetData as text: edited cells are rewritten,
// missing cells and rows are inserted in order, and every other byte is copied as it stands.
import { addressOf, parseAddress } from './fidelity/cell_address';
import { decodeEntities } from './fidelity/xml_scan';
import { attributesOf, elementEnd, escapeXmlText, localName, nextTag, prefixOf, type TextTag } from './xml_text_tags';

export interface SheetCellEdit {
  // 0-based.
  row: number;
  col: number;
  kind: 'n' | 's';
  value: number | string;
}

export type SheetPatch = { ok: true; text: string; formulaReplaced: boolean } | { ok: false; reason: string };

class PatchRefusal extends Error {}
const refuse = (reason: string): never => {
  throw new PatchRefusal(reason);
};

// Formulas that span other cells: rewriting one cell of them would break the rest.
const SPANNING_FORMULAS = new Set(['shared', 'array', 'dataTable']);

// `edits` sorted by row, then column, each cell once.
export function patchSheetXml(xml: string, edits: SheetCellEdit[]): SheetPatch {
  try {
    return { ok: true, ...patchSheetData(xml, edits) };
  } catch (error) {
    if (error instanceof PatchRefusal) return { ok: false, reason: error.message };
    return { ok: false, reason: `sheet XML unreadable: ${(error as Error).message}` };
  }
}

interface Writer {
  pieces: string[];
  prefix: string;
  formulaReplaced: boolean;
}

function patchSheetData(xml: string, edits: SheetCellEdit[]): { text: string; formulaReplaced: boolean } {
  let open: TextTag | null = nextTag(xml, 0);
  while (open && (open.closing || localName(open.name) !== 'sheetData')) open = nextTag(xml, open.end);
  if (!open) return refuse('sheet has no sheetData');
  const out: Writer = { pieces: [xml.slice(0, open.start)], prefix: prefixOf(open.name), formulaReplaced: false };
  const p = out.prefix;
  if (open.selfClosing) {
    out.pieces.push(`<${open.name}${open.attributes}>`, newRows(edits, 0, p), `</${open.name}>`, xml.slice(open.end));
    return { text: out.pieces.join(''), formulaReplaced: false };
  }
  const close = elementEnd(xml, open) - open.name.length - 3;
  let copied = open.start;
  let pending = 0;
  let previousRow = 0;
  for (let tag = nextTag(xml, open.end); tag && tag.start < close && pending < edits.length; ) {
    if (tag.closing || localName(tag.name) !== 'row') {
      tag = nextTag(xml, tag.end);
      continue;
    }
    const attributes = attributesOf(tag.attributes);
    const row = attributes.has('r') ? Number(attributes.get('r')) : previousRow + 1;
    if (!Number.isInteger(row) || row <= previousRow) refuse('rows are out of order');
    const end = elementEnd(xml, tag);
    let upTo = pending;
    while (upTo < edits.length && edits[upTo]!.row + 1 < row) upTo++;
    let rowEdits = upTo;
    while (rowEdits < edits.length && edits[rowEdits]!.row + 1 === row) rowEdits++;
    if (rowEdits > pending) {
      out.pieces.push(xml.slice(copied, tag.start), newRows(edits.slice(pending, upTo), 0, p));
      out.pieces.push(upTo < rowEdits ? patchRow(xml, tag, end, edits.slice(upTo, rowEdits), out) : xml.slice(tag.start, end));
      copied = end;
      pending = rowEdits;
    }
    previousRow = row;
    tag = nextTag(xml, end);
  }
  out.pieces.push(xml.slice(copied, close), newRows(edits.slice(pending), 0, p), xml.slice(close));
  return { text: out.pieces.join(''), formulaReplaced: out.formulaReplaced };
}

function patchRow(xml: string, row: TextTag, end: number, edits: SheetCellEdit[], out: Writer): string {
  const p = out.prefix;
  if (row.selfClosing) return `<${row.name}${row.attributes}>${edits.map((edit) => newCell(edit, p)).join('')}</${row.name}>`;
  const close = end - row.name.length - 3;
  const pieces: string[] = [];
  let copied = row.start;
  let pending = 0;
  let previousCol = -1;
  for (let tag = nextTag(xml, row.end); tag && tag.start < close && pending < edits.length; ) {
    if (tag.closing || localName(tag.name) !== 'c') {
      tag = nextTag(xml, tag.end);
      continue;
    }
    const reference = attributesOf(tag.attributes).get('r');
    const col = reference === undefined ? previousCol + 1 : (parseAddress(decodeEntities(reference))?.col ?? refuse('a cell reference is not readable'));
    if (col <= previousCol) refuse('cells are out of order');
    const cellEnd = elementEnd(xml, tag);
    let upTo = pending;
    while (upTo < edits.length && edits[upTo]!.col < col) upTo++;
    const edited = upTo < edits.length && edits[upTo]!.col === col;
    if (upTo > pending || edited) {
      pieces.push(xml.slice(copied, tag.start), ...edits.slice(pending, upTo).map((edit) => newCell(edit, p)));
      pieces.push(edited ? rewriteCell(xml, tag, cellEnd, edits[upTo]!, out) : xml.slice(tag.start, cellEnd));
      copied = cellEnd;
      pending = edited ? upTo + 1 : upTo;
    }
    previousCol = col;
    tag = nextTag(xml, cellEnd);
  }
  pieces.push(xml.slice(copied, close), ...edits.slice(pending).map((edit) => newCell(edit, p)), xml.slice(close, end));
  return pieces.join('');
}

// The cell keeps its attributes (but its type) and any children other than its value and formula.
function rewriteCell(xml: string, cell: TextTag, end: number, edit: SheetCellEdit, out: Writer): string {
  const kept: string[] = [];
  if (!cell.selfClosing) {
    const close = end - cell.name.length - 3;
    for (let tag = nextTag(xml, cell.end); tag && tag.start < close; ) {
      const childEnd = elementEnd(xml, tag);
      const name = localName(tag.name);
      if (name === 'f') {
        if (SPANNING_FORMULAS.has(decodeEntities(attributesOf(tag.attributes).get('t') ?? ''))) {
          refuse(`cell ${addressOf(edit.row, edit.col)} is part of a shared or array formula`);
        }
        out.formulaReplaced = true;
      } else if (name !== 'v' && name !== 'is') {
        kept.push(xml.slice(tag.start, childEnd));
      }
      tag = nextTag(xml, childEnd);
    }
  }
  const attributes = cell.attributes.replace(/\s+t\s*=\s*("[^"]*"|'[^']*')/, '').replace(/\s+$/, '');
  return `<${cell.name}${attributes}${edit.kind === 's' ? ' t="inlineStr"' : ''}>${cellValue(edit, out.prefix)}${kept.join('')}</${cell.name}>`;
}

function cellValue(edit: SheetCellEdit, p: string): string {
  if (edit.kind === 'n') return `<${p}v>${String(edit.value)}</${p}v>`;
  const text = String(edit.value);
  const preserve = /^\s|\s$|\n/.test(text) ? ' xml:space="preserve"' : '';
  return `<${p}is><${p}t${preserve}>${escapeXmlText(text)}</${p}t></${p}is>`;
}

function newCell(edit: SheetCellEdit, p: string): string {
  return `<${p}c r="${addressOf(edit.row, edit.col)}"${edit.kind === 's' ? ' t="inlineStr"' : ''}>${cellValue(edit, p)}</${p}c>`;
}

// Rows for edits sorted by row, each holding its cells in column order.
function newRows(edits: SheetCellEdit[], from: number, p: string): string {
  const rows: string[] = [];
  for (let at = from; at < edits.length; ) {
    const row = edits[at]!.row;
    const cells: string[] = [];
    for (; at < edits.length && edits[at]!.row === row; at++) cells.push(newCell(edits[at]!, p));
    rows.push(`<${p}row r="${row + 1}">${cells.join('')}</${p}row>`);
  }
  return rows.join('');
}
