import { serveOnce, workerScope } from '../worker_scope';
import { blendFailureText } from './blend_failure';
import { blendBuffers, readBlend } from './blend_reader';

serveOnce((data) => {
  const scope = workerScope();
  try {
    const result = readBlend(new Uint8Array(data as ArrayBuffer));
    scope.postMessage({ result }, blendBuffers(result));
  } catch (error) {
    scope.postMessage({ error: blendFailureText(error) });
  }
});
