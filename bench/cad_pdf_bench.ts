// The CAD PDF export against the floor of dxf-viewer's own scene build (see
// web/test/cad_pdf_bench.config.ts for how to run it), in Node, where the worker's modules run
// as they are:
// - a generated DXF of about 20 MB: 20 A3 sheets, 20,000 texts, hatches and line work;
// - time, peak memory and PDF size of the export (parse, display list, PDF file), against
//   DxfParser's parse plus DxfScene's Build of the same file with the same font.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { answerCadPdf } from '../web/src/workers/cad_pdf/cad_pdf_request.ts';
import { loadCadFont } from '../web/test/unit/cad_pdf/cad_pdf_support.ts';

const here = fileURLToPath(new URL('.', import.meta.url));
const web = fileURLToPath(new URL('../web/', import.meta.url));

/** Time and the peak resident memory above the start (run with --expose-gc for a clean start). */
async function measure<T>(run: () => Promise<T>): Promise<{ ms: number; peakRssMb: number; result: T }> {
  globalThis.gc?.();
  const base = process.memoryUsage().rss;
  let peak = base;
  const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 20);
  const start = performance.now();
  const result = await run();
  const ms = performance.now() - start;
  clearInterval(sampler);
  peak = Math.max(peak, process.memoryUsage().rss);
  return { ms, peakRssMb: (peak - base) / 2 ** 20, result };
}

test('CAD PDF export against DxfScene.Build alone', async () => {
  const path = join(mkdtempSync(join(tmpdir(), 'cad-pdf-bench-')), 'sheets.dxf');
  execFileSync('/usr/bin/python3', [join(here, 'make_cad_pdf_bench_drawing.py'), path]);
  const bytes = new Uint8Array(readFileSync(path));
  await loadCadFont();

  // the export first, so that the floor's leftovers do not count against it
  const exported = await measure(() => answerCadPdf({ op: 'pdf', dxf: bytes, fontUrl: '', paper: 'A3', range: { kind: 'sheets' } }, loadCadFont));
  const floor = await measure(async () => {
    const { default: DxfParser } = await import(join(web, 'node_modules/dxf-viewer/src/parser/DxfParser.js'));
    const { DxfScene } = await import(join(web, 'node_modules/dxf-viewer/src/DxfScene.js'));
    const scene = new DxfScene({});
    await scene.Build(new DxfParser().parseSync(new TextDecoder().decode(bytes)), [loadCadFont]);
    return scene;
  });
  const answer = exported.result.message as { pdf: ArrayBuffer; pages: number };

  console.log(`drawing: ${(bytes.length / 2 ** 20).toFixed(1)} MB`);
  console.log(`DxfScene.Build (floor): ${floor.ms.toFixed(0)} ms, peak rss +${floor.peakRssMb.toFixed(0)} MB`);
  console.log(`PDF export: ${exported.ms.toFixed(0)} ms, peak rss +${exported.peakRssMb.toFixed(0)} MB, ${answer.pages} pages, ${(answer.pdf.byteLength / 2 ** 20).toFixed(1)} MB`);
  expect(answer.pages).toBe(20);
});
