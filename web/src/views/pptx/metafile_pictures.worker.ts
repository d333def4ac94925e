import { serveOnce, workerScope } from '../../workers/worker_scope';
import { convertMetafilesHere, type Metafile } from './metafile_pictures';
import { errorText } from '../../bridge/command_error';

serveOnce((data) => {
  const scope = workerScope();
  try {
    const converted = [...convertMetafilesHere(data as Metafile[])];
    scope.postMessage({ converted }, converted.map(([, png]) => png.buffer as ArrayBuffer));
  } catch (error) {
    scope.postMessage({ error: errorText(error) });
  }
});
