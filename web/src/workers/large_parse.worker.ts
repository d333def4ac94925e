import { partBuffers } from './geometry_part';
import { largeFailureText, parseLargeModel, percentSteps, type LargeParseMessage, type LargeParseRequest } from './large_parse';
import { serveOnce, workerScope } from './worker_scope';

const post = (message: LargeParseMessage, transfer: Transferable[] = []) => workerScope().postMessage(message, transfer);

serveOnce((data) => {
  parseLargeModel(data as LargeParseRequest, { onProgress: percentSteps((progress) => post({ progress })) }).then(
    (result) => post({ result }, partBuffers(result)),
    (error: unknown) => post({ error: largeFailureText(error) }),
  );
});
