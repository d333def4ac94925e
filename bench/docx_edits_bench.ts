// Writing Word text corrections back into a package, against the floor of JSZip loading and
// generating the same package once:
// - commitEdits' package work for 50 edits in a generated 400-page document (members read,
//   edits placed and rewritten, the package written with the other members as they were);
// - the save of a 50 MB package (mostly pictures) with one edit, and the cost of sending
//   its bytes and the expected bytes to the native side as JSON arrays of numbers;
// - the JavaScript heap with the array buffers (where packages live) after a garbage
//   collection, before and after.
// The native safe write alone is measured by bench/safe_write_bench.cpp.
// Run: cd web && npx vitest run --config vitest.docx_edits_bench.config.ts
import JSZip from 'jszip';
import { zipSync } from 'fflate';
import { documentXml } from '../web/test/support/docx_files.ts';
import type { DocxTextEdit } from '../web/src/views/docx/docx_text_edits.ts';
import { writeTextEdits } from '../web/src/views/docx/docx_editing.ts';

const PAGES = Number(process.env.TIRU_BENCH_PAGES ?? 400);
const PACKAGE_MB = Number(process.env.TIRU_BENCH_MB ?? 50);
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const encode = (text: string) => new TextEncoder().encode(text);

// About 30 paragraphs a page, each of three runs with their own formatting.
function body(pages: number): string {
  const paragraphs: string[] = [];
  for (let index = 0; index < pages * 30; index += 1) {
    paragraphs.push(
      `<w:p><w:pPr><w:spacing w:after="120"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Clause ${index}: </w:t></w:r>` +
        `<w:r><w:t xml:space="preserve">the parties agree to item ${index} </w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>as written.</w:t></w:r></w:p>`,
    );
  }
  return paragraphs.join('');
}

function pictures(totalBytes: number): Record<string, Uint8Array> {
  const out: Record<string, Uint8Array> = {};
  const piece = 1024 * 1024;
  for (let index = 0; index * piece < totalBytes; index += 1) {
    const data = new Uint8Array(piece);
    for (let i = 0; i < piece; i += 4) data[i] = (i * 2654435761 + index) >>> 24;
    out[`word/media/image${index + 1}.png`] = data;
  }
  return out;
}

function packageOf(pages: number, mediaBytes: number): Uint8Array {
  return zipSync({
    '[Content_Types].xml': encode('<Types/>'),
    'word/document.xml': encode(documentXml(body(pages))),
    ...Object.fromEntries(Object.entries(pictures(mediaBytes)).map(([name, data]) => [name, [data, { level: 0 }]])),
  });
}

const edits = (count: number, step: number): DocxTextEdit[] =>
  Array.from({ length: count }, (_, n) => ({
    original: `the parties agree to item ${n * step} `,
    replacement: `both parties agree to item ${n * step} `,
    occurrence: 0,
    before: `Clause ${n * step}: `,
    after: 'as written.',
  }));

function commit(base: Uint8Array, list: DocxTextEdit[]): Uint8Array {
  const outcome = writeTextEdits(base, list);
  if (!outcome.bytes) throw new Error(`${outcome.failed} edits failed`);
  return outcome.bytes;
}

async function jszipFloor(bytes: Uint8Array): Promise<Uint8Array> {
  const zip = await JSZip.loadAsync(bytes);
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
}

function heapMb(): number {
  (globalThis as { gc?: () => void }).gc?.();
  const { heapUsed, arrayBuffers } = process.memoryUsage();
  return (heapUsed + arrayBuffers) / 1024 / 1024;
}

async function timed<T>(work: () => T | Promise<T>): Promise<[T, number]> {
  const start = performance.now();
  const result = await work();
  return [result, performance.now() - start];
}

const mb = (bytes: number) => (bytes / 1024 / 1024).toFixed(1);

test('50 edits in a 400-page document', async () => {
  const base = packageOf(PAGES, 0);
  const list = edits(50, Math.floor((PAGES * 30) / 50));
  for (let run = 0; run < runs; run += 1) {
    const before = heapMb();
    const [, floorMs] = await timed(() => jszipFloor(base));
    const [written, commitMs] = await timed(() => commit(base, list));
    console.log(
      `run ${run + 1}: ${PAGES} pages, package ${mb(base.length)} MB; JSZip load+generate ${floorMs.toFixed(0)} ms; ` +
        `commit of 50 edits ${commitMs.toFixed(0)} ms (${mb(written.length)} MB); heap ${before.toFixed(0)} -> ${heapMb().toFixed(0)} MB`,
    );
  }
});

test(`the save of a ${PACKAGE_MB} MB package`, async () => {
  const base = packageOf(20, PACKAGE_MB * 1024 * 1024);
  const list = edits(1, 1);
  for (let run = 0; run < runs; run += 1) {
    const before = heapMb();
    const [, floorMs] = await timed(() => jszipFloor(base));
    const [written, commitMs] = await timed(() => commit(base, list));
    const peak = heapMb();
    const [json, jsonMs] = await timed(() => JSON.stringify({ path: '/x.docx', data: Array.from(written), expectedData: Array.from(base) }));
    const [, parseMs] = await timed(() => JSON.parse(json));
    console.log(
      `run ${run + 1}: package ${mb(base.length)} MB; JSZip load+generate ${floorMs.toFixed(0)} ms; commit ${commitMs.toFixed(0)} ms; ` +
        `JSON arrays ${mb(json.length)} MB of text, ${jsonMs.toFixed(0)} ms to build, ${parseMs.toFixed(0)} ms to parse; ` +
        `heap ${before.toFixed(0)} -> ${peak.toFixed(0)} MB after the commit`,
    );
  }
});
