// The CAD view starts one of these per call and ends it after the answer.
export function startDwgConvertWorker(): Worker {
  return new Worker(new URL('./dwg_convert_worker.ts', import.meta.url), { type: 'module' });
}

export function startCadEditWorker(): Worker {
  return new Worker(new URL('./cad_edit_worker.ts', import.meta.url), { type: 'module' });
}
