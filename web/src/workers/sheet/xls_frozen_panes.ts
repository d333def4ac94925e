// Frozen panes of a 97-2003 workbook, which the workbook library does not read: each sheet's
// WINDOW2 record says whether its panes are frozen, and its PANE record how many rows and
// columns. Damaged records give no panes rather than an error.
import { readCompoundFileStreams } from '../compound_file_streams';

export interface FrozenPanes {
  rows: number;
  cols: number;
}

const BOUNDSHEET = 0x0085;
const WINDOW2 = 0x023e;
const PANE = 0x0041;
const EOF = 0x000a;
const FROZEN = 0x0008;

interface BiffRecord {
  type: number;
  at: number;
  length: number;
}

// Records from `start` up to the first EOF record or the end of the stream.
function* records(stream: Uint8Array, start: number): Generator<BiffRecord> {
  const view = new DataView(stream.buffer, stream.byteOffset, stream.byteLength);
  for (let at = start; at + 4 <= stream.length; ) {
    const type = view.getUint16(at, true);
    const length = view.getUint16(at + 2, true);
    if (at + 4 + length > stream.length) return;
    yield { type, at: at + 4, length };
    if (type === EOF) return;
    at += 4 + length;
  }
}

function workbookStream(bytes: Uint8Array): Uint8Array | null {
  const container = readCompoundFileStreams(bytes);
  return container && (container.stream('Workbook') ?? container.stream('Book'));
}

function sheetPanes(stream: Uint8Array, start: number): FrozenPanes | null {
  const view = new DataView(stream.buffer, stream.byteOffset, stream.byteLength);
  let frozen = false;
  let panes: FrozenPanes | null = null;
  for (const record of records(stream, start)) {
    if (record.type === WINDOW2 && record.length >= 2) frozen = (view.getUint16(record.at, true) & FROZEN) !== 0;
    if (record.type === PANE && record.length >= 4) panes = { cols: view.getUint16(record.at, true), rows: view.getUint16(record.at + 2, true) };
  }
  return frozen && panes && (panes.rows > 0 || panes.cols > 0) ? panes : null;
}

// One entry per sheet in the workbook's order (the order of its sheet names); null where a
// sheet has no frozen panes. Empty when the file is not a readable 97-2003 workbook.
export function xlsFrozenPanes(bytes: Uint8Array): Array<FrozenPanes | null> {
  const stream = workbookStream(bytes);
  if (!stream) return [];
  const view = new DataView(stream.buffer, stream.byteOffset, stream.byteLength);
  const starts: number[] = [];
  for (const record of records(stream, 0)) if (record.type === BOUNDSHEET && record.length >= 4) starts.push(view.getUint32(record.at, true));
  return starts.map((start) => (start < stream.length ? sheetPanes(stream, start) : null));
}
