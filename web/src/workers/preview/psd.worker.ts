import { serveOnce, workerScope } from '../worker_scope';
import { decodePsdComposite } from './psd_decode';
import { errorText } from '../../bridge/command_error';

serveOnce((data) => {
  try {
    const composite = decodePsdComposite(new Uint8Array(data as ArrayBuffer));
    workerScope().postMessage({ composite }, composite ? [composite.pixels.buffer as ArrayBuffer] : []);
  } catch (error) {
    workerScope().postMessage({ error: errorText(error) });
  }
});
