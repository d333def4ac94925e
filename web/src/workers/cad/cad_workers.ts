// The CAD view starts one of these per call and ends it after the answer.
export function startDwgConvertWorker(): Worker {
  return new Worker(new URL('./dwg_convert_worker.ts', import.meta.url), { type: 'module' });
}

export function startCadEditWorker(): Worker {
  return new Worker(new URL('./cad_edit_worker.ts', import.meta.url), { type: 'module' });
}

// dxf-viewer's geometry worker, handed to the viewer for each load.
export function startCadRenderWorker(): Worker {
  return new Worker(new URL('./cad_render_worker.ts', import.meta.url), { type: 'module' });
}

export function startCadPdfWorker(): Worker {
  return new Worker(new URL('../cad_pdf/cad_pdf_worker.ts', import.meta.url), { type: 'module' });
}
