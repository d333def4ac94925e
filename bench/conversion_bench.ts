// The save-as converters on large inputs, each against its library's own minimal call (the floor):
// - a generated 10 MB Markdown document to .docx through save-as's own producer, against
//   markdown-it's parse plus the docx library packing one plain paragraph per source line;
// - a generated 100,000-row workbook to CSV, against the reader's read and sheet_to_csv alone
//   (ours adds the ZIP guard and the prototype-free rebuild);
// - the JavaScript heap after a garbage collection, before and after.
// Run: cd web && npx vitest run --config vitest.conversion_bench.config.ts
import { Document, Packer, Paragraph, TextRun } from 'docx';
import * as XLSX from 'xlsx-js-style';
import { produce, type ProducerServices, type SaveAsSource } from '../web/src/conversion/save_as_producers.ts';
import { wordExportParser } from '../web/src/conversion/export_parsers.ts';
import { convertSheet } from '../web/src/workers/sheet/sheet_conversions.ts';

const MARKDOWN_BYTES = Number(process.env.TIRU_BENCH_MB ?? 10) * 1024 * 1024;
const ROWS = Number(process.env.TIRU_BENCH_ROWS ?? 100_000);
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 2);

function section(index: number): string {
  return [
    `## Section ${index}`,
    `Paragraph ${index} with *emphasis*, **strong**, \`code\`, a [link](https://example.com/${index}) and 中文文本 ${index}.`,
    `1. first ${index}\n2. second\n   - nested`,
    '```ts\nconst value = ' + index + ';\n```',
    `| a | b |\n|---|---|\n| ${index} | ${index * 2} |`,
    `> quoted ${index}`,
  ].join('\n\n');
}

function markdown(): string {
  const sections: string[] = [];
  let size = 0;
  for (let index = 0; size < MARKDOWN_BYTES; index += 1) {
    const text = section(index);
    sections.push(text);
    size += text.length + 2;
  }
  return sections.join('\n\n') + '\n';
}

function workbook(): Uint8Array {
  const rows: (string | number)[][] = [['id', 'name', 'amount', 'code']];
  for (let index = 0; index < ROWS; index += 1) rows.push([index, `name ${index}`, index * 1.25, `C${String(index).padStart(6, '0')}`]);
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), 'Data');
  return new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx', compression: true }) as ArrayBuffer);
}

function heapMb(): number {
  (globalThis as { gc?: () => void }).gc?.();
  return process.memoryUsage().heapUsed / 1024 / 1024;
}

async function timed<T>(work: () => T | Promise<T>): Promise<[T, number]> {
  const start = performance.now();
  const result = await work();
  return [result, performance.now() - start];
}

const markdownSource = (text: string) =>
  ({ kind: 'markdown', path: '/bench/big.md', extension: 'md', editorText: text, encoding: 'UTF-8', htmlText: () => null, officeEditing: false, office: null, view: null }) as SaveAsSource;

async function exportedDocx(text: string): Promise<Uint8Array> {
  const produced = await produce('docx', markdownSource(text), '/bench/big.docx', {} as ProducerServices);
  if (!('bytes' in produced)) throw new Error(`the export was not written: ${JSON.stringify(produced)}`);
  return produced.bytes;
}

async function floorDocx(text: string): Promise<Uint8Array> {
  wordExportParser().parse(text, {});
  const children = text.split('\n').map((line) => new Paragraph({ children: [new TextRun(line)] }));
  return new Uint8Array(await Packer.toArrayBuffer(new Document({ sections: [{ children }] })));
}

test('10 MB of Markdown to .docx', async () => {
  const text = markdown();
  for (let run = 0; run < runs; run += 1) {
    const before = heapMb();
    const [floor, floorMs] = await timed(() => floorDocx(text));
    const [ours, oursMs] = await timed(() => exportedDocx(text));
    const after = heapMb();
    console.log(
      `run ${run + 1}: ${(text.length / 1024 / 1024).toFixed(1)} MB Markdown; floor ${floorMs.toFixed(0)} ms (${(floor.length / 1024 / 1024).toFixed(1)} MB); ` +
        `save-as export ${oursMs.toFixed(0)} ms (${(ours.length / 1024 / 1024).toFixed(1)} MB); heap ${before.toFixed(0)} -> ${after.toFixed(0)} MB`,
    );
  }
});

test('a 100,000-row workbook to CSV', async () => {
  const bytes = workbook();
  for (let run = 0; run < runs; run += 1) {
    const before = heapMb();
    const [floor, floorMs] = await timed(() => {
      const book = XLSX.read(bytes, { type: 'array' });
      return XLSX.utils.sheet_to_csv(book.Sheets[book.SheetNames[0]!]!);
    });
    const [ours, oursMs] = await timed(() => convertSheet({ kind: 'workbook', bytes }, 'csv') as string);
    const after = heapMb();
    if (ours !== floor) throw new Error('the converted CSV differs from the floor');
    console.log(
      `run ${run + 1}: ${ROWS} rows (${(bytes.length / 1024 / 1024).toFixed(1)} MB xlsx); floor ${floorMs.toFixed(0)} ms; ` +
        `workbook to CSV ${oursMs.toFixed(0)} ms; heap ${before.toFixed(0)} -> ${after.toFixed(0)} MB`,
    );
  }
});
