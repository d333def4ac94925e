// @vitest-environment jsdom
// Books and sounds from Debian packages (scripts/deps.sh): the EPUB reader on real manuals,
// the Ogg fallback's decoder on the freedesktop sound theme.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import JSZip from 'jszip';
import { expect, test } from 'vitest';
import { readEpub } from '../../src/views/epub/book_reader';
import { decodeOggFile } from '../../src/views/media/ogg_decoders';
import { sniffOgg } from '../../src/views/media/ogg_sniff';

const books = [
  ...['en', 'de', 'ja'].map((language) => `/usr/share/doc/live-manual/epub/live-manual.${language}.epub`),
  '/usr/share/doc/ubuntu-packaging-guide-epub/ubuntu-packaging-guide.epub',
];

// The spine's HTML items, counted from the package document by JSZip and plain text matching.
async function spineChapters(bytes: Uint8Array): Promise<number> {
  const zip = await JSZip.loadAsync(bytes);
  const container = await zip.file('META-INF/container.xml')!.async('string');
  const opfPath = /full-path="([^"]+)"/.exec(container)![1]!;
  const opf = await zip.file(opfPath)!.async('string');
  const folder = opfPath.includes('/') ? opfPath.slice(0, opfPath.lastIndexOf('/') + 1) : '';
  const items = new Map<string, { href: string; type: string }>();
  for (const [item] of opf.matchAll(/<item\b[^>]*>/g)) {
    const attribute = (name: string) => new RegExp(`\\s${name}="([^"]*)"`).exec(item)?.[1] ?? '';
    items.set(attribute('id'), { href: attribute('href'), type: attribute('media-type') });
  }
  const idrefs = [...opf.matchAll(/<itemref\b[^>]*idref="([^"]+)"/g)].map((m) => m[1]!);
  return new Set(
    idrefs
      .map((id) => items.get(id))
      .filter((item) => item && /html|xml/.test(item.type) && zip.file(folder + decodeURIComponent(item.href)))
      .map((item) => item!.href),
  ).size;
}

test.each(books.filter(existsSync))('%s renders every spine chapter with a table of contents', async (path) => {
  const bytes = new Uint8Array(readFileSync(path));
  const book = await readEpub(bytes, { accent: '#0a84ff' });
  const doc = new DOMParser().parseFromString(book.html, 'text/html');
  const chapters = await spineChapters(bytes);
  expect(chapters).toBeGreaterThan(1);
  expect(doc.querySelectorAll('section.epub-chap')).toHaveLength(chapters);
  // The packaging guide's own contents name its chapters one folder too high: only its first
  // entry leads into the book, and entries that lead nowhere are dropped.
  expect(book.toc.length).toBeGreaterThan(path.includes('packaging-guide') ? 0 : 1);
  expect(doc.querySelector('.epub-book')!.textContent!.length).toBeGreaterThan(10_000);
});

const soundFolder = '/usr/share/sounds/freedesktop/stereo';
const sounds = existsSync(soundFolder) ? readdirSync(soundFolder).filter((name) => name.endsWith('.oga')) : [];

test.skipIf(sounds.length === 0)('every sound of the freedesktop theme decodes as ffmpeg decodes it', { timeout: 120_000 }, async () => {
  for (const name of sounds) {
    const path = join(soundFolder, name);
    const bytes = new Uint8Array(readFileSync(path));
    const sniffed = sniffOgg(bytes);
    if (!('codec' in sniffed)) throw new Error(`${name}: ${sniffed.error}`);
    const decoded = await decodeOggFile(bytes, sniffed.codec);
    const probe = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'a:0', '-show_entries', 'stream=channels,sample_rate', '-of', 'csv=p=0', path]).toString().trim();
    const reference = execFileSync('ffmpeg', ['-v', 'error', '-i', path, '-f', 'f32le', '-'], { maxBuffer: 256 * 1024 * 1024 }).length / 4;
    expect([name, `${decoded.sampleRate},${decoded.channelData.length}`]).toEqual([name, probe]);
    // The decoder does not cut the stream's ends at their granule positions as ffmpeg does, so
    // the lengths may differ by a Vorbis block or so.
    const frames = reference / decoded.channelData.length;
    expect([name, Math.abs(decoded.samplesDecoded - frames) / decoded.sampleRate < 0.1]).toEqual([name, true]);
  }
});
