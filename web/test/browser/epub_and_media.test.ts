import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Frame, Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { FAKE_ASSET_PATH } from '../../src/bridge/fake/fake_assets';
import { makeEpub } from '../support/epub_files';
import { startBrowserHarness, type BrowserHarness } from './browser_harness';
import { answerWith, argsOfCalls } from './fake_bridge_page';

let harness: BrowserHarness;
const dir = mkdtempSync(join(tmpdir(), 'media-'));

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
  rmSync(dir, { recursive: true, force: true });
});

async function openApp(): Promise<Page> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator('[data-tiru-topbar]').waitFor();
  return page;
}

async function openBytes(page: Page, path: string, bytes: Uint8Array): Promise<void> {
  await page.evaluate(
    ([target, base64]) => {
      const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
      fs.makeDirs(target.slice(0, target.lastIndexOf('/')));
      fs.writeFile(target, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      window.__TIRU_FAKE_BRIDGE__!.handOverFiles([target]);
    },
    [path, Buffer.from(bytes).toString('base64')] as const,
  );
}

const paragraphs = (n: number) => Array.from({ length: n }, (_, i) => `<p>Paragraph ${i} of a long chapter.</p>`).join('');

async function openBook(page: Page): Promise<Frame> {
  const book = await makeEpub({
    chapters: [
      {
        path: 'OEBPS/Text/ch1.xhtml',
        body: `<h1 onclick="window.parent.__ran = 'click'">One</h1><img src="data:," onerror="window.parent.__ran = 'error'"/><p><a id="inside" href="ch3.xhtml#sec">to three</a> <a id="outside" href="https://example.com/page">web</a></p>${paragraphs(60)}`,
      },
      { path: 'OEBPS/Text/ch2.xhtml', body: `<h1>Two</h1>${paragraphs(60)}` },
      { path: 'OEBPS/Text/ch3.xhtml', body: `<h1>Three</h1>${paragraphs(30)}<h2 id="sec">Section</h2>${paragraphs(60)}` },
    ],
  });
  await openBytes(page, '/books/book.epub', book);
  const frame = page.frameLocator('iframe[title="epub"]');
  await frame.locator('section[data-epub-chap="2"]').waitFor({ state: 'attached' });
  return page.frames().find((f) => f.name() === '' && f !== page.mainFrame() && f.url() === 'about:srcdoc')!;
}

const activeEntry = (page: Page) => page.locator('#tiru-epub-toc [data-active]').textContent();
const topOf = (frame: Frame, selector: string) => frame.locator(selector).evaluate((element) => Math.round(element.getBoundingClientRect().top));

test('a book reads in a frame where its handlers do not run, and its contents follow the reading', async () => {
  const page = await openApp();
  const frame = await openBook(page);
  // The frame runs no script: the image's error handler and the heading's click handler stay silent.
  await frame.locator('h1').first().click();
  expect(await page.evaluate(() => (window as unknown as { __ran?: string }).__ran)).toBeUndefined();

  await expect.poll(() => activeEntry(page)).toBe('One');
  await frame.evaluate(() => {
    const target = document.querySelector('section[data-epub-chap="1"]')!;
    document.scrollingElement!.scrollTop += target.getBoundingClientRect().top - 40;
  });
  await expect.poll(() => activeEntry(page)).toBe('Two');

  await page.locator('#tiru-epub-toc').getByRole('button', { name: 'Three' }).click();
  await expect.poll(() => topOf(frame, 'section[data-epub-chap="2"]')).toBe(12);
  expect(await activeEntry(page)).toBe('Three');
});

test('a link inside the book scrolls to its target and a web link goes to the opener', async () => {
  const page = await openApp();
  await answerWith(page, 'plugin:opener|open_url', [null]);
  const frame = await openBook(page);
  await frame.locator('#inside').click();
  await expect.poll(() => topOf(frame, '#sec')).toBe(12);
  expect(frame.url()).toBe('about:srcdoc');

  await frame.evaluate(() => window.scrollTo(0, 0));
  await frame.locator('#outside').click();
  await expect.poll(() => argsOfCalls(page, 'plugin:opener|open_url')).toEqual([{ url: 'https://example.com/page' }]);
  expect(frame.url()).toBe('about:srcdoc');
});

test('a damaged book and a chapter nested 100,000 deep end with their failure texts; the next book opens', { timeout: 60_000 }, async () => {
  const page = await openApp();
  await openBytes(page, '/books/broken.epub', new TextEncoder().encode('not a zip at all'));
  await expect.poll(() => page.locator('.tiru-epub-failed').textContent()).toBe('Failed to open EPUB：EPUB 损坏：不是 ZIP 文件');

  const deep = await makeEpub({ chapters: [{ path: 'OEBPS/Text/deep.xhtml', body: `${'<div>'.repeat(100_000)}bottom${'</div>'.repeat(100_000)}` }] });
  await openBytes(page, '/books/deep.epub', deep);
  await expect.poll(() => page.locator('.tiru-epub-failed').textContent()).toBe('Failed to open EPUB：EPUB 损坏：章节嵌套过深');

  await openBook(page);
});

test('when the system player fails an Ogg file, the decoded WAV plays', { timeout: 60_000 }, async () => {
  const file = join(dir, 'tone.ogg');
  execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'sine=frequency=440:duration=1', '-c:a', 'libopus', file]);
  const page = await openApp();
  // The media element's own request fails; the file's bytes still arrive through a plain fetch.
  await page.route(`**${FAKE_ASSET_PATH}**`, (route) => (route.request().resourceType() === 'media' ? route.fulfill({ status: 404 }) : route.fallback()));
  await openBytes(page, '/sounds/tone.ogg', new Uint8Array(readFileSync(file)));
  await expect.poll(() => page.locator('[data-audio-fallback]').getAttribute('data-audio-fallback'), { timeout: 30_000 }).toBe('decoded');
  const player = page.locator('audio.tiru-audio-player');
  expect(await player.getAttribute('src')).toMatch(/^blob:/);
  await expect.poll(() => player.evaluate((audio: HTMLAudioElement) => audio.readyState >= 3 && Math.round(audio.duration * 10) / 10)).toBe(1);
  expect(await page.locator('.tiru-audio-title').textContent()).toBe('♪ tone.ogg');
});
