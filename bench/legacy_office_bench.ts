// The legacy readers on files LibreOffice writes here: the text of a large .doc against Debian's
// antiword and catdoc on the same file, and the slides of a 200-slide .ppt against catppt.
// Ours: time and heap growth in this process; the tools: time and peak resident memory.
// Run: npx vitest run --config test/unit/bench.legacy_office.config.ts   (from web/)
// TIRU_BENCH_DOC_MB (default 50) sets the document's size; TIRU_BENCH_SLIDES (default 200).
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, test } from 'vitest';
import { extractLegacyWordText } from '../web/src/views/docx/legacy_doc';
import { readLegacyPresentation } from '../web/src/views/pptx/legacy_ppt';

const DOC_MB = Number(process.env.TIRU_BENCH_DOC_MB ?? 50);
const SLIDES = Number(process.env.TIRU_BENCH_SLIDES ?? 200);
const dir = mkdtempSync(join(tmpdir(), 'tiru-legacy-bench-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const OFFICE = 'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"';
const LINE = 'A line of ordinary body text for the legacy reader to read back, number ';

function convert(flat: string, filter: string): string {
  const profile = join(dir, 'profile');
  execFileSync('soffice', [`-env:UserInstallation=file://${profile}`, '--headless', '--convert-to', filter, '--outdir', dir, join(dir, flat)], {
    stdio: 'ignore',
    env: { ...process.env, HOME: profile },
    timeout: 3_600_000,
  });
  return join(dir, flat.replace(/\.fod.$/, filter.startsWith('doc') ? '.doc' : '.ppt'));
}

function bigDocument(): string {
  const paragraphs = Math.ceil((DOC_MB * 1024 * 1024) / (LINE.length + 8));
  const body: string[] = [];
  for (let n = 0; n < paragraphs; n++) body.push(`<text:p>${LINE}${n}</text:p>`);
  writeFileSync(join(dir, 'big.fodt'), `<?xml version="1.0" encoding="UTF-8"?><office:document ${OFFICE} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>${body.join('')}</office:text></office:body></office:document>`);
  return convert('big.fodt', 'doc:MS Word 97');
}

function longDeck(): string {
  const draw = 'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"';
  const frame = (kind: string, y: number, text: string) =>
    `<draw:frame presentation:class="${kind}" svg:x="2cm" svg:y="${y}cm" svg:width="24cm" svg:height="4cm"><draw:text-box><text:p>${text}</text:p></draw:text-box></draw:frame>`;
  const pages = Array.from({ length: SLIDES }, (_, n) => `<draw:page draw:name="s${n}">${frame('title', 1, `Slide ${n + 1}`)}${frame('outline', 6, `${LINE}${n}`)}</draw:page>`);
  writeFileSync(join(dir, 'long.fodp'), `<?xml version="1.0" encoding="UTF-8"?><office:document ${OFFICE} ${draw} office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation"><office:body><office:presentation>${pages.join('')}</office:presentation></office:body></office:document>`);
  return convert('long.fodp', 'ppt:MS PowerPoint 97');
}

function ours(label: string, file: string, read: (bytes: Uint8Array) => unknown): void {
  (globalThis as { gc?: () => void }).gc?.();
  const heapBefore = process.memoryUsage().heapUsed;
  const start = performance.now();
  const bytes = new Uint8Array(readFileSync(file));
  read(bytes);
  const ms = performance.now() - start;
  console.log(`${label}: ${ms.toFixed(0)} ms, heap +${((process.memoryUsage().heapUsed - heapBefore) / 1048576).toFixed(0)} MB`);
}

function tool(command: string, args: string[]): void {
  const start = performance.now();
  const run = spawnSync('/usr/bin/time', ['-f', '%M', command, ...args], { maxBuffer: 1 << 30, encoding: 'buffer' });
  const ms = performance.now() - start;
  if (run.error || run.status !== 0) {
    console.log(`${command}: not run (${run.error?.message ?? run.stderr.toString().trim().split('\n')[0]})`);
    return;
  }
  const peakKb = Number(run.stderr.toString().trim().split('\n').pop());
  console.log(`${command}: ${ms.toFixed(0)} ms, peak resident ${(peakKb / 1024).toFixed(0)} MB`);
}

test(`text of a ${DOC_MB} MB .doc`, () => {
  const file = bigDocument();
  console.log(`document: ${(statSync(file).size / 1048576).toFixed(1)} MB`);
  ours('extractLegacyWordText', file, extractLegacyWordText);
  tool('antiword', [file]);
  tool('catdoc', ['-w', file]);
});

test(`slides of a ${SLIDES}-slide .ppt`, () => {
  const file = longDeck();
  console.log(`deck: ${(statSync(file).size / 1048576).toFixed(1)} MB`);
  ours('readLegacyPresentation', file, readLegacyPresentation);
  tool('catppt', [file]);
});
