import rhino3dm from 'rhino3dm/rhino3dm.module.js';
// The library's 32-bit WebAssembly ships unmodified as its own asset file.
import wasmUrl from 'rhino3dm/rhino3dm.wasm?url';
import { serveOnce, workerScope } from '../worker_scope';
import { convertRhino, rhinoFailureText } from './rhino_convert';

serveOnce(async (data) => {
  const scope = workerScope();
  try {
    const rhino = await rhino3dm({ locateFile: () => wasmUrl });
    const result = convertRhino(rhino, new Uint8Array(data as ArrayBuffer));
    const buffers = result.parts.flatMap((part) => [part.position, part.normal, part.index].filter((array) => array !== undefined).map((array) => array.buffer));
    scope.postMessage({ result }, buffers);
  } catch (error) {
    scope.postMessage({ error: rhinoFailureText(error) });
  }
});
