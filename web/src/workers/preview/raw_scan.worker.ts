import { serveOnce, workerScope } from '../worker_scope';
import { findEmbeddedJpeg } from './raw_scan';

serveOnce((data) => {
  const bytes = new Uint8Array(data as ArrayBuffer);
  const found = findEmbeddedJpeg(bytes);
  const jpeg = found ? bytes.slice(found.start, found.end) : null;
  workerScope().postMessage({ jpeg }, jpeg ? [jpeg.buffer] : []);
});
