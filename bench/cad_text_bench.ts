// The DXF text module against the floor of dxf-viewer's parser alone, in Node (see
// web/test/cad_bench.config.ts for how to run it):
// - a generated 50 MB DXF of 200,000 texts and multi-line texts;
// - time and memory of listing its texts and of applying 1,000 edits, against DxfParser's
//   synchronous parse of the same file;
// - the start time of the DWG library (its 9.5 MB WebAssembly module).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { instantiateCadReader } from '../web/src/workers/cad/cad_reader_module.ts';

const web = fileURLToPath(new URL('../web/', import.meta.url));
const TEXTS = 200_000;

function drawing(): Uint8Array {
  const parts = ['  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n'];
  const filler = 'Lorem ipsum dolor sit amet, 中文 consectetur adipiscing elit '.repeat(2);
  for (let i = 0; i < TEXTS; i++) {
    const handle = (0x100 + i).toString(16).toUpperCase();
    const kind = i % 4 === 0 ? 'MTEXT' : 'TEXT';
    const marker = kind === 'MTEXT' ? 'AcDbMText' : 'AcDbText';
    parts.push(
      `  0\n${kind}\n  5\n${handle}\n330\n1F\n100\nAcDbEntity\n  8\nLayer${i % 50}\n100\n${marker}\n 10\n${i * 1.5}\n 20\n${i % 977}.25\n 30\n0.0\n 40\n2.5\n  1\nText ${i} ${filler}\n`,
    );
  }
  parts.push('  0\nENDSEC\n  0\nEOF\n');
  return new TextEncoder().encode(parts.join(''));
}

function measure<T>(run: () => T): { ms: number; heapMb: number; rssMb: number; result: T } {
  globalThis.gc?.();
  const heap = process.memoryUsage();
  const start = performance.now();
  const result = run();
  const ms = performance.now() - start;
  const after = process.memoryUsage();
  return { ms, heapMb: (after.heapUsed - heap.heapUsed) / 2 ** 20, rssMb: after.rss / 2 ** 20, result };
}

test('DXF text module against DxfParser, and the DWG library start', async () => {
  const bytes = drawing();
  const reader = await instantiateCadReader(readFileSync(join(web, 'cad-reader/out/tiru_cad_reader.wasm')));
  const { default: DxfParser } = await import(join(web, 'node_modules/dxf-viewer/src/parser/DxfParser.js'));

  const list = measure(() => reader.listTexts(bytes));
  const records = JSON.parse(list.result) as { h: string; v: string }[];
  const edits = records.filter((_r, i) => i % 200 === 0).flatMap((r) => [r.h, `${r.v} edited`, '\u0000']);
  const apply = measure(() => reader.applyTextEdits(bytes, edits));
  const parse = measure(() => new DxfParser().parseSync(new TextDecoder().decode(bytes)));

  const start = performance.now();
  const { default: createModule } = await import(join(web, 'node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.js'));
  await createModule({ wasmBinary: readFileSync(join(web, 'node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.wasm')) });
  const dwgStartMs = performance.now() - start;

  const mb = (bytes.length / 2 ** 20).toFixed(1);
  console.log(`drawing: ${mb} MB, ${records.length} texts listed, ${edits.length / 3} edits`);
  console.log(`list_texts:       ${list.ms.toFixed(0)} ms, heap +${list.heapMb.toFixed(0)} MB, rss ${list.rssMb.toFixed(0)} MB`);
  console.log(`apply_text_edits: ${apply.ms.toFixed(0)} ms, heap +${apply.heapMb.toFixed(0)} MB, rss ${apply.rssMb.toFixed(0)} MB`);
  console.log(`DxfParser (floor): ${parse.ms.toFixed(0)} ms, heap +${parse.heapMb.toFixed(0)} MB, rss ${parse.rssMb.toFixed(0)} MB`);
  console.log(`DWG library start: ${dwgStartMs.toFixed(0)} ms`);
  expect(records.length).toBe(TEXTS);
});
