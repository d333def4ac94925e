// The answers of the DWG convert worker and the CAD edit worker, apart from the worker scope so
// that they run under test too. Every answer's buffers are transferred, never copied.

import type { CadReader } from './cad_reader.ts';
import { errorText } from '../../bridge/command_error';

export interface WorkerAnswer {
  message: Record<string, unknown>;
  transfer: ArrayBuffer[];
}

export type CadEditRequest =
  | { op: 'list'; bytes: ArrayBuffer | Uint8Array; dwg: boolean }
  | { op: 'apply'; bytes: ArrayBuffer | Uint8Array; dwg: boolean; edits: readonly (string | readonly string[])[] };

function bytesOf(data: unknown): Uint8Array {
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  throw new Error('The request holds no drawing bytes');
}

function failure(error: unknown): WorkerAnswer {
  return { message: { error: errorText(error) }, transfer: [] };
}

/** A buffer of exactly these bytes that may be handed over. */
function ownBuffer(bytes: Uint8Array): ArrayBuffer {
  return bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength && bytes.buffer instanceof ArrayBuffer
    ? bytes.buffer
    : bytes.slice().buffer;
}

export async function answerConvert(reader: CadReader, data: unknown): Promise<WorkerAnswer> {
  try {
    const dxf = ownBuffer(await reader.decodeDwg(bytesOf(data)));
    return { message: { bytes: dxf }, transfer: [dxf] };
  } catch (error) {
    return failure(error);
  }
}

export async function answerEdit(reader: CadReader, request: CadEditRequest): Promise<WorkerAnswer> {
  try {
    const bytes = bytesOf(request.bytes);
    if (request.op === 'list') return { message: { json: await reader.listTexts(bytes, request.dwg === true) }, transfer: [] };
    if (request.op !== 'apply' || !Array.isArray(request.edits)) throw new Error('bad edits');
    const edits = request.edits.flat();
    const file = ownBuffer(await reader.applyTextEdits(bytes, request.dwg === true, edits));
    // a DXF shows as it is; a DWG result would be converted, but DWG is never written
    const dxf = file.slice(0);
    return { message: { file, dxf }, transfer: [file, dxf] };
  } catch (error) {
    return failure(error);
  }
}
