import { workerScope } from '../worker_scope';
import { openArchive, type OpenedArchive } from './archive_reader';
import type { ArchiveRequest } from './archive_session';
import { errorText } from '../../bridge/command_error';

// One archive per worker: the first request opens it, later ones read members of it.
let opened: Promise<OpenedArchive> | null = null;
const scope = workerScope();


scope.onmessage = (event) => {
  const request = event.data as ArchiveRequest;
  if (request.type === 'open') {
    opened = openArchive(new Uint8Array(request.bytes), request.name, { force: request.force });
    opened.then(
      ({ format, entries }) => scope.postMessage({ id: request.id, listing: { format, entries } }),
      (error) => scope.postMessage({ id: request.id, error: errorText(error) }),
    );
    return;
  }
  if (!opened) {
    scope.postMessage({ id: request.id, error: 'the archive is not open' });
    return;
  }
  opened
    .then((archive) => archive.read(request.path))
    .then(
      (bytes) => scope.postMessage({ id: request.id, bytes }, [bytes.buffer as ArrayBuffer]),
      (error) => scope.postMessage({ id: request.id, error: errorText(error) }),
    );
};
