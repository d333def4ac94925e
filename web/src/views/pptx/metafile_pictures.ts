import { encodePng } from '../../workers/tiff/png_encode';
import { runWorkerWithin, type WorkerLike } from '../../workers/run_worker';
import { readEmfPlusBitmap } from './emf_plus';

// Turns a package's single-bitmap EMF pictures into PNG. Sixteen 8192² bitmaps would need
// 4 GiB, so the pixels converted per package are capped; the pictures past the cap stay EMF.

export const PIXELS_PER_PACKAGE = 67_108_864;
const ANSWER_MS = 60_000;

const METAFILES_PER_PACKAGE = 16;
const METAFILE_BYTES = 20_971_520;
const isMetafile = (name: string) => /^ppt\/media\/.*[^/]\.(emf|wmf)$/i.test(name);

// The EMF members given to the converter: those of at most 20 MiB among the package's first 16 metafiles.
export function metafilesToConvert(names: Iterable<string>, sizeOf: (name: string) => number): string[] {
  return [...names]
    .filter(isMetafile)
    .slice(0, METAFILES_PER_PACKAGE)
    .filter((name) => /\.emf$/i.test(name) && sizeOf(name) <= METAFILE_BYTES);
}

export interface Metafile {
  name: string;
  bytes: Uint8Array;
}

// Member name to PNG bytes, for the pictures that converted.
export type ConvertMetafiles = (metafiles: Metafile[]) => Promise<Map<string, Uint8Array>>;

export function convertMetafilesHere(metafiles: Metafile[], pixelBudget = PIXELS_PER_PACKAGE): Map<string, Uint8Array> {
  const converted = new Map<string, Uint8Array>();
  let budget = pixelBudget;
  for (const { name, bytes } of metafiles) {
    const bitmap = readEmfPlusBitmap(bytes, budget);
    if (!bitmap) continue;
    budget -= bitmap.width * bitmap.height;
    converted.set(name, encodePng(bitmap.rgba, bitmap.width, bitmap.height));
  }
  return converted;
}

const makeWorker = (): WorkerLike => new Worker(new URL('./metafile_pictures.worker.ts', import.meta.url), { type: 'module' });

// The same conversion in a worker of its own, ended after 60 s without an answer.
export const convertMetafilesInWorker: ConvertMetafiles = async (metafiles) => {
  const answer = await runWorkerWithin<{ converted: Array<[string, Uint8Array]> }>(makeWorker(), metafiles, [], {
    answerMs: ANSWER_MS,
    timeoutText: 'the picture converter did not answer',
    crashText: 'the picture converter failed',
  });
  return new Map(answer.converted);
};
