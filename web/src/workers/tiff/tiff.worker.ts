import { serveOnce, workerScope } from '../worker_scope';
import { tiffToPng } from './tiff_to_png';
import { errorText } from '../../bridge/command_error';

serveOnce((data) => {
  const scope = workerScope();
  try {
    const { png, width, height } = tiffToPng(new Uint8Array(data as ArrayBuffer));
    scope.postMessage({ png, width, height }, [png.buffer]);
  } catch (error) {
    scope.postMessage({ error: errorText(error) });
  }
});
