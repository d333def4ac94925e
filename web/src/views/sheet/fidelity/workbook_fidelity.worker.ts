import { serveOnce, workerScope } from '../../../workers/worker_scope';
import { analysePackage } from './analyse_workbook';
import { fidelityBuffers, type FidelityRequest } from './workbook_fidelity_worker';

// The package and every picture go back transferred: nothing is copied on the way.
serveOnce((data) => {
  const { buffer, skipPictureBytes } = data as FidelityRequest;
  try {
    const fidelity = analysePackage(new Uint8Array(buffer), { skipPictureBytes });
    workerScope().postMessage({ fidelity, buffer }, [buffer, ...fidelityBuffers(fidelity)]);
  } catch (error) {
    workerScope().postMessage({ error: (error as Error).message, buffer }, [buffer]);
  }
});
