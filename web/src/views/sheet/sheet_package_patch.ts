// Cell edits written into the original workbook package: only the edited sheets' XML (and the
// workbook's calculation settings) change, so everything the page does not understand survives.
import { packMembers } from '../office/office_package_members';
import { parseAddress } from './fidelity/cell_address';
import { patchSheetXml, type SheetCellEdit } from './sheet_data_patch';
import { PATCH_LIMITS, unpackWorkbook } from './workbook_package_members';
import { CONTENT_TYPES, sheetParts, withFullCalcOnLoad, withoutCalcChain, WORKBOOK_PART, WORKBOOK_RELS } from './workbook_parts_patch';

export interface CellEdit {
  sheetName: string;
  address: string;
  value: number | string;
  kind: 'n' | 's';
}

export type PackagePatch = { ok: true; bytes: Uint8Array; applied: number } | { ok: false; reason: string; failed: number };

export const MAX_PATCH_EDITS = 100_000;
export const MAX_CELL_TEXT = 32_767;
export const TOO_MANY_EDITS = 'too many cell edits for one package patch';
export const NOT_EDITABLE = 'not an editable OOXML workbook';

const A1 = /^[A-Z]{1,3}[1-9]\d*$/;
// Characters XML 1.0 cannot carry, lone surrogates included.
const NOT_XML = /[^\t\n\r\u0020-\ud7ff\ue000-\ufffd\u{10000}-\u{10ffff}]/u;

function editProblem(edit: CellEdit): string | null {
  if (!A1.test(edit.address) || !parseAddress(edit.address)) return `cell address ${edit.address} is outside the sheet`;
  if (edit.kind === 'n') return typeof edit.value === 'number' && Number.isFinite(edit.value) ? null : `cell ${edit.address} holds no finite number`;
  const text = String(edit.value);
  if (text.length > MAX_CELL_TEXT) return `cell ${edit.address} text is longer than ${MAX_CELL_TEXT} characters`;
  return NOT_XML.test(text) ? `cell ${edit.address} text holds characters XML cannot store` : null;
}

const byPosition = (a: SheetCellEdit, b: SheetCellEdit) => a.row - b.row || a.col - b.col;

export function patchWorkbookPackage(base: Uint8Array, edits: CellEdit[], limits = PATCH_LIMITS): PackagePatch {
  const fail = (reason: string): PackagePatch => ({ ok: false, reason, failed: edits.length });
  if (edits.length > MAX_PATCH_EDITS) return fail(TOO_MANY_EDITS);
  if (edits.length === 0) return { ok: true, bytes: base.slice(), applied: 0 };
  try {
    const members = unpackWorkbook(base, limits);
    const text = (name: string) => {
      const bytes = members.bytes.get(name);
      return bytes === undefined ? null : new TextDecoder().decode(bytes);
    };
    const workbookXml = text(WORKBOOK_PART);
    const relsXml = text(WORKBOOK_RELS);
    if (workbookXml === null || relsXml === null) return fail(NOT_EDITABLE);
    const parts = sheetParts(workbookXml, relsXml);
    const perPart = new Map<string, SheetCellEdit[]>();
    const seen = new Set<string>();
    for (const edit of edits) {
      const problem = editProblem(edit);
      if (problem) return fail(problem);
      const key = `${edit.sheetName}\u0000${edit.address}`;
      if (seen.has(key)) return fail(`cell ${edit.address} of ${edit.sheetName} was edited twice`);
      seen.add(key);
      const part = parts.get(edit.sheetName);
      if (part === undefined || !members.bytes.has(part)) return fail(`sheet ${edit.sheetName} has no part`);
      const { row, col } = parseAddress(edit.address)!;
      const list = perPart.get(part) ?? [];
      perPart.set(part, list);
      list.push({ row, col, kind: edit.kind, value: edit.value });
    }
    const changed = new Map<string, string | null>();
    let formulaReplaced = false;
    for (const [part, sheetEdits] of perPart) {
      const patched = patchSheetXml(text(part)!, sheetEdits.sort(byPosition));
      if (!patched.ok) return fail(patched.reason);
      changed.set(part, patched.text);
      formulaReplaced ||= patched.formulaReplaced;
    }
    changed.set(WORKBOOK_PART, withFullCalcOnLoad(workbookXml));
    if (formulaReplaced) {
      const removal = withoutCalcChain(relsXml, text(CONTENT_TYPES));
      changed.set(WORKBOOK_RELS, removal.rels);
      if (removal.contentTypes !== null) changed.set(CONTENT_TYPES, removal.contentTypes);
      changed.set(removal.part, null);
    }
    return { ok: true, bytes: packMembers(members.names, (name) => members.bytes.get(name)!, changed), applied: edits.length };
  } catch (error) {
    return fail((error as Error).message);
  }
}
