// The rules of the CAD text edit session, apart from the view: which texts are offered and
// where they lie, picking, the popup's place, search, and the edits as the worker takes them.
import { cadPlainText, reencodeCadText, type CadTextKind } from './cad_text_codec';

export type Box = [number, number, number, number]; // minX, minY, maxX, maxY

export interface CadTextRecord {
  h: string;
  k: CadTextKind;
  v: string;
  x: number;
  y: number;
  ht: number;
  layer: string;
  sp: string;
  blk: string;
  tag?: string;
  ins?: string;
  m?: number;
  o?: string;
}

export interface OfferedText {
  record: CadTextRecord;
  original: string;
  box: Box | null;
}

export type CadEdits = ReadonlyMap<string, string>;

/** Texts of block definitions are never offered; the others get their measured box or an estimate. */
export function offeredTexts(records: readonly CadTextRecord[], boxes: Readonly<Record<string, Box>>): OfferedText[] {
  return records
    .filter((record) => record.sp !== 'block')
    .map((record) => {
      let box = boxes[record.h] ?? null;
      if (!box && record.ht > 0 && Number.isFinite(record.x) && Number.isFinite(record.y))
        box = [record.x, record.y, record.x + 3 * record.ht, record.y + record.ht];
      return { record, original: cadPlainText(record.v, record.k), box };
    });
}

export interface CameraView {
  left: number;
  right: number;
  top: number;
  bottom: number;
  zoom: number;
  position: { x: number; y: number };
}

export interface ScreenMap {
  toScreen(x: number, y: number): [number, number];
  toDrawing(x: number, y: number): [number, number];
  /** Drawing units per screen pixel. */
  unitsPerPixel: number;
}

export function screenMap(camera: CameraView, origin: { x: number; y: number }, width: number, height: number): ScreenMap {
  const b = (camera.right - camera.left) / camera.zoom;
  const k = (camera.top - camera.bottom) / camera.zoom;
  const cx = camera.position.x + (camera.left + camera.right) / (2 * camera.zoom) + origin.x;
  const cy = camera.position.y + (camera.top + camera.bottom) / (2 * camera.zoom) + origin.y;
  return {
    toScreen: (x, y) => [((x - cx) / b) * width + width / 2, height / 2 - ((y - cy) / k) * height],
    toDrawing: (x, y) => [cx + ((x - width / 2) / width) * b, cy - ((y - height / 2) / height) * k],
    unitsPerPixel: b / width,
  };
}

const area = (box: Box) => (box[2] - box[0]) * (box[3] - box[1]);
const holds = (box: Box, x: number, y: number, grow: number) => x >= box[0] - grow && x <= box[2] + grow && y >= box[1] - grow && y <= box[3] + grow;

/** The text under a drawing point: of all boxes grown by `grow` that hold it, the smallest. */
export function pickText(texts: readonly OfferedText[], x: number, y: number, grow: number): OfferedText | null {
  let best: OfferedText | null = null;
  for (const text of texts) {
    if (!text.box || !holds(text.box, x, y, grow)) continue;
    if (!best || area(text.box) < area(best.box!)) best = text;
  }
  return best;
}

/** Whether the point lies in the measured box of a text that is not offered (a block's text). */
export function inBlockText(boxes: Readonly<Record<string, Box>>, offered: readonly OfferedText[], x: number, y: number): boolean {
  const handles = new Set(offered.map((t) => t.record.h));
  return Object.entries(boxes).some(([handle, box]) => !handles.has(handle) && holds(box, x, y, 0));
}

export const POPUP_WIDTH = 300;
const POPUP_HEIGHT = 170;

export function popupPlace(x: number, y: number, canvasWidth: number, canvasHeight: number): { left: number; top: number } {
  const left = Math.min(Math.max(x - 140, 8), canvasWidth - POPUP_WIDTH);
  const top = y + 24 + POPUP_HEIGHT > canvasHeight ? Math.max(y - 190, 8) : y + 24;
  return { left, top };
}

export const currentValue = (text: OfferedText, edits: CadEdits) => edits.get(text.record.h) ?? text.original;

/** Offered texts with a box whose current value or tag holds the query. */
export function searchTexts(texts: readonly OfferedText[], edits: CadEdits, query: string): OfferedText[] {
  const wanted = query.trim().toLowerCase();
  if (!wanted) return [];
  return texts.filter((t) => t.box && (currentValue(t, edits).toLowerCase().includes(wanted) || (t.record.tag ?? '').toLowerCase().includes(wanted)));
}

/** The edits compared as the list of [handle, text] pairs sorted by handle. */
export function editsKey(edits: CadEdits): string {
  return JSON.stringify([...edits].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
}

/** The edits after confirming `value` for a text: back to its original removes the edit. */
export function confirmEdit(edits: CadEdits, text: OfferedText, value: string): Map<string, string> {
  const next = new Map(edits);
  if (value === text.original) next.delete(text.record.h);
  else next.set(text.record.h, value);
  return next;
}

const NO_OVERRIDE = '\u0000';

/** [handle, raw, override] per edit, as the edit worker applies them. */
export function editTriples(edits: CadEdits, records: readonly CadTextRecord[]): [string, string, string][] {
  const byHandle = new Map(records.map((r) => [r.h, r]));
  return [...edits].map(([handle, plain]) => {
    const record = byHandle.get(handle)!;
    const raw = reencodeCadText(record.v, record.k, plain);
    return [handle, raw, record.k === 'dim' ? raw : NO_OVERRIDE];
  });
}

/** "missing:3" → 3; other failures → null. */
export function missingCount(failure: string): number | null {
  const found = /^missing:\s*(\d+)/.exec(failure);
  return found ? Number(found[1]) : null;
}
