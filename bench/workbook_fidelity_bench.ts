// The workbook fidelity analysis against xlsx-js-style's own read of the same file with cell
// styles (the peer), each in a fresh Node process so that its peak memory (maximum resident
// set) is its own (see web/test/unit/bench.workbook.config.ts for how to run it):
// - a generated .xlsx of about 60 MB: 200,000 cells, 100 conditional rules, 20 charts and
//   50 pictures of about 1.1 MB each;
// - our worker as the build ships it, given the package as its one request.
// Medians of TIRU_BENCH_RUNS runs (default 3). Without xlsx-js-style installed the peer is left out.
import { execFile } from 'node:child_process';
import { randomFillSync } from 'node:crypto';
import { createRequire } from 'node:module';
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { webRoot } from '../web/test/support/reader_bundle.ts';
import { useReaderBundle } from '../web/test/support/reader_bundle_setup.ts';
import { DRAWING_NS, marker, relationshipsXml, xlsx } from '../web/test/support/xlsx_files.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const ROWS = 10_000;
const COLUMNS = 20;
const RULES = 100;
const CHARTS = 20;
const PICTURES = 50;

interface Sample {
  ms: number;
  peakMb: number;
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
const letter = (col: number) => String.fromCharCode(65 + col);

function bigWorkbook(): Uint8Array {
  const rows: string[] = [];
  for (let r = 1; r <= ROWS; r++) {
    const cells = Array.from({ length: COLUMNS }, (_, c) => `<c r="${letter(c)}${r}" s="${c % 2}"><v>${(r * 31 + c * 7) % 1000}</v></c>`);
    rows.push(`<row r="${r}">${cells.join('')}</row>`);
  }
  const rules = Array.from(
    { length: RULES },
    (_, i) => `<conditionalFormatting sqref="${letter(i % COLUMNS)}1:${letter(i % COLUMNS)}${ROWS}"><cfRule type="cellIs" dxfId="0" priority="${i + 1}" operator="greaterThan"><formula>${i * 9}</formula></cfRule></conditionalFormatting>`,
  );
  const anchors: string[] = [];
  const drawingRelationships: Record<string, [string, string]> = {};
  const members: Record<string, Uint8Array | string> = {};
  for (let i = 0; i < PICTURES; i++) {
    drawingRelationships[`rP${i}`] = ['image', `../media/image${i + 1}.png`];
    members[`xl/media/image${i + 1}.png`] = randomFillSync(new Uint8Array(1_150_000));
    anchors.push(`<xdr:twoCellAnchor>${marker('from', 22, i * 8)}${marker('to', 25, i * 8 + 6)}<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="${i + 2}" name="p${i}"/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed="rP${i}"/></xdr:blipFill></xdr:pic><xdr:clientData/></xdr:twoCellAnchor>`);
  }
  for (let i = 0; i < CHARTS; i++) {
    drawingRelationships[`rC${i}`] = ['chart', `../charts/chart${i + 1}.xml`];
    members[`xl/charts/chart${i + 1}.xml`] = `<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea><c:barChart><c:ser><c:val><c:numRef><c:f>Sheet1!$A$1:$A$200</c:f></c:numRef></c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>`;
    anchors.push(`<xdr:twoCellAnchor>${marker('from', 27, i * 20)}${marker('to', 35, i * 20 + 15)}<xdr:graphicFrame><xdr:nvGraphicFramePr><xdr:cNvPr id="${i + 100}" name="c${i}"/></xdr:nvGraphicFramePr><a:graphic><a:graphicData><c:chart r:id="rC${i}"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>`);
  }
  members['xl/drawings/drawing1.xml'] = `<xdr:wsDr ${DRAWING_NS}>${anchors.join('')}</xdr:wsDr>`;
  members['xl/drawings/_rels/drawing1.xml.rels'] = relationshipsXml(drawingRelationships);
  return xlsx({
    styles: '<styleSheet><fonts><font/><font><b/></font></fonts><cellXfs><xf/><xf fontId="1"/></cellXfs><dxfs><dxf><font><b/></font></dxf></dxfs></styleSheet>',
    sheets: [{ name: 'Sheet1', xml: `<sheetData>${rows.join('')}</sheetData>${rules.join('')}<drawing r:id="rD"/>`, relationships: { rD: ['drawing', '../drawings/drawing1.xml'] } }],
    members,
  });
}

async function runChild(code: string): Promise<Sample> {
  const { stdout } = await promisify(execFile)(process.execPath, ['--input-type=module', '--max-old-space-size=8192', '-e', code], { cwd: webRoot, encoding: 'utf8', maxBuffer: 1 << 24 });
  return JSON.parse(stdout.trim().split('\n').at(-1)!) as Sample;
}

const childEnd = `console.log(JSON.stringify({ ms, peakMb: process.resourceUsage().maxRSS / 1024 }));`;

function ourWorker(bundle: string, path: string): string {
  return `
    import { readFileSync } from 'node:fs';
    const bytes = readFileSync(${JSON.stringify(path)});
    const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
    await import(${JSON.stringify(pathToFileURL(bundle).href)});
    const start = performance.now();
    await new Promise((resolve, reject) => {
      globalThis.postMessage = (message) => ('error' in message ? reject(new Error(message.error)) : resolve(message));
      globalThis.onmessage({ data: { buffer, skipPictureBytes: false } });
    });
    const ms = performance.now() - start;
    ${childEnd}`;
}

function peer(path: string): string {
  return `
    import { readFileSync } from 'node:fs';
    import { createRequire } from 'node:module';
    const XLSX = createRequire(import.meta.url)('xlsx-js-style');
    const bytes = readFileSync(${JSON.stringify(path)});
    const start = performance.now();
    XLSX.read(bytes, { type: 'buffer', cellStyles: true });
    const ms = performance.now() - start;
    ${childEnd}`;
}

function peerInstalled(): boolean {
  try {
    createRequire(join(webRoot, 'package.json')).resolve('xlsx-js-style');
    return true;
  } catch {
    return false;
  }
}

const bundle = useReaderBundle('workbook-bench', { fidelity: 'src/views/sheet/fidelity/workbook_fidelity.worker.ts' });

test('workbook fidelity analysis against xlsx-js-style on a 60 MB workbook', async () => {
  const path = join(bundle.outDir, 'big.xlsx');
  const bytes = bigWorkbook();
  await writeFile(path, bytes);
  const measure = async (code: string) => {
    const samples: Sample[] = [];
    for (let i = 0; i < runs; i++) samples.push(await runChild(code));
    return { ms: Math.round(median(samples.map((s) => s.ms))), peakMb: Math.round(median(samples.map((s) => s.peakMb))) };
  };
  const rows: Record<string, Sample> = { 'fidelity worker': await measure(ourWorker(join(bundle.outDir, 'fidelity.js'), path)) };
  if (peerInstalled()) rows['xlsx-js-style read, cellStyles'] = await measure(peer(path));
  console.log(`workbook of ${(bytes.length / 1e6).toFixed(1)} MB`);
  console.table(rows);
  if (!peerInstalled()) console.log('xlsx-js-style is not installed: the peer was left out');
});
