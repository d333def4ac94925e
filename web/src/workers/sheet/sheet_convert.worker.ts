import { serveOnce, workerScope } from '../worker_scope';
import { readViewWorkbook, writeViewWorkbook } from './hardened_workbook';
import { convertSheet } from './sheet_conversions';
import type { SheetRequest } from './sheet_worker';

// The one worker that runs the workbook library on file bytes: conversions, and the sheet
// view's reading and writing. Each run has a worker of its own, ended after its answer.
function answer(request: SheetRequest): string | Uint8Array | object {
  switch (request.op) {
    case 'read':
      return readViewWorkbook(request.bytes, request.keepMacros);
    case 'write':
      return writeViewWorkbook(request.workbook, request.bookType);
    default:
      return convertSheet(request.source, request.target);
  }
}

serveOnce((data) => {
  try {
    const result = answer(data as SheetRequest);
    const transfer = result instanceof Uint8Array ? [result.buffer as ArrayBuffer] : [];
    workerScope().postMessage({ result }, transfer);
  } catch (error) {
    workerScope().postMessage({ error: (error as Error).message });
  }
});
