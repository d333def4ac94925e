// The EPUB view in the real program: the book's frame reads in WebKit, its contents follow,
// and a Debian manual opens with every chapter.
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { makeEpub } from '../support/epub_files.ts';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
});

afterAll(async () => {
  await program?.dispose();
});

interface BookState {
  chapters: number;
  entries: number;
  ran: boolean;
}

// Waits until a new frame holds the book, then answers what it shows.
async function openBook(path: string): Promise<BookState> {
  // The book shown before stays until the new one is read: mark its frame to tell them apart.
  await program.driver.executeScript(`document.querySelector('iframe[title="epub"]')?.setAttribute('data-e2e-before', '');`);
  await expect(program.launchAgain([path])).resolves.toBe(0);
  let state: BookState | null = null;
  await program.driver.wait(async () => {
    state = await program.driver.executeScript<BookState | null>(`
      const frame = document.querySelector('iframe[title="epub"]:not([data-e2e-before])');
      const doc = frame && frame.contentDocument;
      if (!doc || !doc.querySelector('.epub-book')) return null;
      return {
        chapters: doc.querySelectorAll('section.epub-chap').length,
        entries: document.querySelectorAll('#tiru-epub-toc .tiru-epub-toc-entry').length,
        ran: window.__ran === true,
      };`);
    return state !== null;
  }, 30_000, `${path} was not shown`);
  return state!;
}

test('a generated book reads in its frame with its contents, and none of its handlers run', async () => {
  const path = join(program.dirs.home, 'book.epub');
  const paragraphs = '<p>text</p>'.repeat(50);
  writeFileSync(
    path,
    await makeEpub({
      chapters: [1, 2, 3].map((n) => ({
        path: `OEBPS/Text/ch${n}.xhtml`,
        body: `<h1>Chapter ${n}</h1><img src="data:," onerror="window.parent.__ran = true"/>${paragraphs}`,
      })),
    }),
  );
  expect(await openBook(path)).toEqual({ chapters: 3, entries: 3, ran: false });
});

const manual = '/usr/share/doc/live-manual/epub/live-manual.en.epub';

test.skipIf(!existsSync(manual))('the Debian Live manual opens with a table of contents', async () => {
  const state = await openBook(manual);
  expect(state.chapters).toBeGreaterThan(5);
  expect(state.entries).toBeGreaterThan(5);
});
