import { guardOfficePackage } from './office_zip_guard';
import { serveOnce, workerScope } from './worker_scope';

// The package comes in transferred and goes back the same way, so it is never copied.
serveOnce((data) => {
  const buffer = data as ArrayBuffer;
  try {
    guardOfficePackage(new Uint8Array(buffer));
    workerScope().postMessage({ buffer }, [buffer]);
  } catch (error) {
    workerScope().postMessage({ error: (error as Error).message });
  }
});
