import occtimportjs from 'occt-import-js';
// The importer's WebAssembly ships unmodified as its own asset file.
import wasmUrl from 'occt-import-js/dist/occt-import-js.wasm?url';
import { convertStep, stepFailureText } from './step_import';
import { serveOnce, workerScope } from './worker_scope';

serveOnce(async (data) => {
  const scope = workerScope();
  try {
    const importer = await occtimportjs({ locateFile: () => wasmUrl });
    const bytes = convertStep(importer, new Uint8Array(data as ArrayBuffer));
    scope.postMessage({ bytes }, [bytes.buffer]);
  } catch (error) {
    scope.postMessage({ error: stepFailureText(error) });
  }
});
