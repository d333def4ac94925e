import { serveOnce, workerScope } from '../worker_scope';
import { convertSheet, type SheetSource, type SheetTarget } from './sheet_conversions';

serveOnce((data) => {
  const { source, target } = data as { source: SheetSource; target: SheetTarget };
  try {
    const result = convertSheet(source, target);
    const transfer = typeof result === 'string' ? [] : [result.buffer as ArrayBuffer];
    workerScope().postMessage({ result }, transfer);
  } catch (error) {
    workerScope().postMessage({ error: (error as Error).message });
  }
});
