// Two readers of the media and book views, each against its floor:
// - opening a generated 2,000-chapter, 40 MB EPUB with pictures into one document and its
//   contents (under jsdom, so slower than in the web view), against JSZip inflating every
//   member alone; time and peak resident memory;
// - the Ogg fallback's decode of a 20 MiB Opus file (sniffing, decoding, writing the WAV)
//   against the decoder alone.
// Run: cd web && npx vitest run --config vitest.media_bench.config.ts
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { readEpub } from '../web/src/views/epub/book_reader.ts';
import { decodeOggFile } from '../web/src/views/media/ogg_decoders.ts';
import { sniffOgg } from '../web/src/views/media/ogg_sniff.ts';
import { encodeWav } from '../web/src/views/media/wav_file.ts';
import { inflateEveryMember, makeEpub } from '../web/test/support/epub_files.ts';
import { installPageDom } from '../web/test/support/node_page_dom.ts';

// The book reader parses with the web view's DOMParser; jsdom stands in for it here.
installPageDom();

const CHAPTERS = 2_000;
const PICTURE_EVERY = 10;
const PICTURE_BYTES = 150 * 1024;

function picture(seed: number): Uint8Array {
  const bytes = new Uint8Array(PICTURE_BYTES);
  let state = seed + 1;
  for (let i = 0; i < bytes.length; i++) {
    state = (Math.imul(state, 1103515245) + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  bytes.set([0x89, 0x50, 0x4e, 0x47]);
  return bytes;
}

async function generatedBook(): Promise<Uint8Array> {
  const files: Record<string, Uint8Array> = {};
  const chapters = Array.from({ length: CHAPTERS }, (_, i) => {
    const image = i % PICTURE_EVERY === 0 ? `<img src="../Images/p${i}.png"/>` : '';
    if (image) files[`OEBPS/Images/p${i}.png`] = picture(i);
    const text = Array.from({ length: 40 }, (_, p) => `<p>Chapter ${i}, paragraph ${p}: ${'words of the book '.repeat(12)}${i * p}</p>`).join('');
    return { path: `OEBPS/Text/ch${i}.xhtml`, body: `<h1>Chapter ${i}</h1>${image}${text}` };
  });
  return makeEpub({ chapters, files });
}

// Peak resident memory while `work` runs, sampled every 20 ms.
async function measured<T>(work: () => Promise<T>): Promise<{ result: T; ms: number; peakMb: number }> {
  (globalThis as { gc?: () => void }).gc?.();
  let peak = process.memoryUsage().rss;
  const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 20);
  const start = performance.now();
  const result = await work();
  const ms = performance.now() - start;
  clearInterval(sampler);
  peak = Math.max(peak, process.memoryUsage().rss);
  return { result, ms, peakMb: peak / 1024 / 1024 };
}

test('EPUB open to one document against JSZip inflating every member', async () => {
  const book = await generatedBook();
  console.log(`book: ${(book.length / 1024 / 1024).toFixed(1)} MB, ${CHAPTERS} chapters`);
  const floor = await measured(() => inflateEveryMember(book));
  const ours = await measured(() => readEpub(book, { accent: '#0a84ff' }));
  console.log(`floor (JSZip, every member): ${floor.ms.toFixed(0)} ms, peak ${floor.peakMb.toFixed(0)} MB, ${floor.result} bytes inflated`);
  console.log(`EPUB open: ${ours.ms.toFixed(0)} ms, peak ${ours.peakMb.toFixed(0)} MB, document ${(ours.result.html.length / 1024 / 1024).toFixed(1)} MB, ${ours.result.toc.length} entries`);
  expect(ours.result.chapters.size).toBe(CHAPTERS);
});

test('Ogg fallback decode of a 20 MiB Opus file against the decoder alone', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'opus-bench-'));
  try {
    const file = join(dir, 'long.opus.ogg');
    // About 20 MiB: noise at 256 kbit/s for 840 seconds.
    execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'anoisesrc=duration=840:sample_rate=48000', '-ac', '2', '-c:a', 'libopus', '-b:a', '256k', file]);
    const bytes = new Uint8Array(readFileSync(file));
    console.log(`Opus file: ${(bytes.length / 1024 / 1024).toFixed(1)} MiB`);
    const floor = await measured(() => decodeOggFile(bytes, 'opus'));
    const ours = await measured(async () => {
      const sniffed = sniffOgg(bytes);
      if (!('codec' in sniffed)) throw new Error(sniffed.error);
      const decoded = await decodeOggFile(bytes, sniffed.codec);
      return encodeWav(decoded.channelData, decoded.sampleRate);
    });
    console.log(`decoder alone: ${floor.ms.toFixed(0)} ms, peak ${floor.peakMb.toFixed(0)} MB`);
    console.log(`fallback: ${ours.ms.toFixed(0)} ms, peak ${ours.peakMb.toFixed(0)} MB, WAV ${(ours.result.length / 1024 / 1024).toFixed(0)} MB`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
