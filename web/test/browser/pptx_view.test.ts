import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { presentation, slide, textChars } from '../support/legacy_ppt_files.ts';
import { strFromU8, unzipSync } from 'fflate';
import { base64, deck, webmVideo, withMembers } from '../support/pptx_files.ts';
import { singleBitmapEmf, solidBitmap } from '../support/emf_files.ts';
import { quartersPng } from '../support/quarters_png.ts';
import { deflatedZeros, rawZip } from '../support/zip_files.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { argsOfCalls, writeFakeFile } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const stage = (page: Page) => page.locator('[data-tiru-view="PptxView"]');
const state = (page: Page) => stage(page).getAttribute('data-tiru-pptx-state');

// Opens `bytes` under `path` through the fake bridge and waits for the view to settle.
async function openDeck(path: string, bytes: Uint8Array, language: 'en' | 'zh' = 'en'): Promise<{ page: Page; errors: string[] }> {
  const opened = await harness.openPage('/', { storage: { 'velt.lang': language } });
  await writeFakeFile(opened.page, path, bytes);
  await opened.page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), path);
  await expect.poll(() => state(opened.page), { timeout: 20_000 }).toMatch(/drawn|legacy|images|empty|failed/);
  return opened;
}

const titled = (title: string) => (s: Parameters<Parameters<typeof deck>[0]>[0]) => {
  s.addText(title, { x: 1, y: 1, w: 8, h: 1 });
};

test('a deck draws with its text, selectable outside editing', async () => {
  const { page } = await openDeck('/docs/review.pptx', await deck(titled('Quarterly & Review'), titled('Second slide')));
  await expect(state(page)).resolves.toBe('drawn');
  await expect(page.locator('.pptx-preview-slide-wrapper').count()).resolves.toBe(2);
  await expect(page.locator('.tiru-pptx-host').textContent()).resolves.toContain('Quarterly & Review');
  await expect(stage(page).getAttribute('data-reading-copy')).resolves.toBe('supported');
});

// A slide that is not XML: the drawing library would never return from it.
const undrawable = async (pictures: Record<string, Uint8Array>) => withMembers(await deck(titled('Lost')), { 'ppt/slides/slide1.xml': '\u0000\u0001 not xml <<<', ...pictures });

test('an undrawable deck shows its pictures in natural order under the notice', async () => {
  const bytes = await undrawable({ 'ppt/media/image10.png': quartersPng(10, 4), 'ppt/media/image2.png': quartersPng(2, 4), 'ppt/media/notes.txt': new Uint8Array(3) });
  const { page } = await openDeck('/docs/design.pptx', bytes);
  await expect(state(page)).resolves.toBe('images');
  await expect.poll(() => page.locator('.tiru-pptx-picture').evaluateAll((images) => images.map((image) => (image as HTMLImageElement).naturalWidth))).toEqual([2, 10]);
  await expect(page.locator('.tiru-pptx-pictures .tiru-pptx-note').textContent()).resolves.toContain('below are the images embedded in the file (2) · This document has no selectable text layer');
  await expect(stage(page).getAttribute('data-reading-copy')).resolves.toBe('unsupported');
});

test('an undrawable deck without pictures says so', async () => {
  const { page } = await openDeck('/docs/vector.pptx', await undrawable({}));
  await expect(state(page)).resolves.toBe('empty');
  await expect(page.locator('[data-pptx-empty]').textContent()).resolves.toContain('no extractable embedded images');
});

test('a .ppt holding a ZIP is drawn; a .pptx holding a compound file shows the legacy page', async () => {
  const zipped = await openDeck('/docs/renamed.ppt', await deck(titled('Zipped deck')));
  await expect(state(zipped.page)).resolves.toBe('drawn');
  const legacy = presentation({ slides: [slide(textChars('Old title'), textChars('Body line'))] });
  const { page } = await openDeck('/docs/old.pptx', legacy);
  await expect(state(page)).resolves.toBe('legacy');
  await expect(page.locator('.tiru-pptx-legacy-slide').textContent()).resolves.toBe('Slide 1Old titleBody line');
  await expect(page.locator('.tiru-pptx-legacy-title').textContent()).resolves.toBe('Old title');
});

test.each([
  { name: 'a truncated deck', bytes: async () => (await deck(titled('Cut'))).subarray(0, 2000), shown: /Failed to open PPTX: Office package is damaged or not a ZIP archive/ },
  { name: 'a ZIP bomb', bytes: async () => rawZip([{ name: 'ppt/slides/slide1.xml', data: deflatedZeros(1000), method: 8, declaredSize: 300 * 2 ** 20 }]), shown: /Failed to open PPTX: Office package expands beyond the safe limit/ },
  { name: '20,000 members', bytes: async () => rawZip([], { statedCount: 20_000 }), shown: /Failed to open PPTX: Office package has too many entries/ },
  { name: 'a truncated deck in the Chinese interface', language: 'zh' as const, bytes: async () => (await deck(titled('Cut'))).subarray(0, 2000), shown: /打开 PPTX 失败：Office 文件包已损坏或不是 ZIP 压缩包/ },
])('$name ends in a clear state', async ({ bytes, shown, language }) => {
  const { page } = await openDeck('/docs/bad.pptx', await bytes(), language);
  await expect(state(page)).resolves.toBe('failed');
  await expect(stage(page).textContent()).resolves.toMatch(shown);
});

const linked = async (page: Page) =>
  page.evaluate(() => {
    const link = document.createElement('a');
    link.setAttribute('data-pptx-hyperlink-target', 'https://example.org/deck');
    link.textContent = 'Open site';
    link.style.cssText = 'position: absolute; left: 0; top: 0; z-index: 5; font-size: 30px';
    document.querySelector('.pptx-preview-slide-wrapper')!.append(link);
  });

async function startEditing(page: Page): Promise<void> {
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await expect.poll(() => stage(page).getAttribute('data-reading-copy')).toBe('loading');
}

test('a link opens outside the program, and does nothing while editing', async () => {
  const { page } = await openDeck('/docs/links.pptx', await deck(titled('Links')));
  await linked(page);
  const url = page.url();
  await page.getByText('Open site').click();
  await expect.poll(() => argsOfCalls(page, 'plugin:opener|open_url')).toEqual([{ url: 'https://example.org/deck' }]);
  await startEditing(page);
  await page.getByText('Open site').click();
  await page.waitForTimeout(300);
  await expect(argsOfCalls(page, 'plugin:opener|open_url')).resolves.toHaveLength(1);
  expect(page.url()).toBe(url);
});

test('a video plays in place, pauses when scrolled away and while editing', async () => {
  const video = `video/webm;base64,${base64(webmVideo())}`;
  const bytes = await deck(
    (s) => s.addMedia({ type: 'video', data: video, extn: 'webm', x: 1, y: 1, w: 4, h: 3 }),
    titled('Second'),
    titled('Third'),
  );
  const { page } = await openDeck('/docs/video.pptx', bytes);
  const frame = page.locator('[data-pptx-video-frame="1"]');
  const videoState = () => frame.getAttribute('data-pptx-video-state');
  const button = frame.locator('[data-pptx-video-play]');
  await expect(button.textContent()).resolves.toBe('▶ Play video');
  await button.click();
  await expect.poll(videoState).toBe('playing');
  await expect(button.isHidden()).resolves.toBe(true);
  await stage(page).evaluate((element) => element.scrollTo(0, element.scrollHeight));
  await expect.poll(videoState).toBe('paused');

  await stage(page).evaluate((element) => element.scrollTo(0, 0));
  await button.click();
  await expect.poll(videoState).toBe('playing');
  await startEditing(page);
  await expect.poll(videoState).toBe('paused');
  await expect(frame.locator('video').evaluate((element) => ({ controls: (element as HTMLVideoElement).controls, pointer: (element as HTMLElement).style.pointerEvents }))).resolves.toEqual({ controls: false, pointer: 'none' });
  await expect(button.evaluate((element) => ({ hidden: (element as HTMLButtonElement).hidden, disabled: (element as HTMLButtonElement).disabled }))).resolves.toEqual({ hidden: true, disabled: true });
});

test('a video that cannot be decoded says so', async () => {
  const bytes = await deck((s) => s.addMedia({ type: 'video', data: `video/webm;base64,${base64(new TextEncoder().encode('not a video at all'))}`, extn: 'webm', x: 1, y: 1, w: 4, h: 3 }));
  const { page } = await openDeck('/docs/broken-video.pptx', bytes);
  const frame = page.locator('[data-pptx-video-frame="1"]');
  await expect.poll(() => frame.getAttribute('data-pptx-video-state')).toBe('error');
  await expect(frame.locator('[data-pptx-video-play]').evaluate((element) => [element.textContent, (element as HTMLButtonElement).disabled])).resolves.toEqual([
    'Cannot play video: unsupported codec or damaged media',
    true,
  ]);
});

test('a single-bitmap EMF picture is drawn as PNG', async () => {
  const made = await deck((s) => s.addImage({ data: `image/png;base64,${base64(quartersPng(4, 4))}`, x: 1, y: 1, w: 3, h: 3 }));
  const members = unzipSync(made);
  const png = Object.keys(members).find((name) => name.startsWith('ppt/media/') && name.endsWith('.png'))!;
  const emf = png.replace(/\.png$/, '.emf');
  const file = (name: string) => name.slice(name.lastIndexOf('/') + 1);
  const rels = 'ppt/slides/_rels/slide1.xml.rels';
  const bytes = withMembers(made, {
    [png]: null,
    [emf]: singleBitmapEmf(solidBitmap(7, 5)),
    [rels]: strFromU8(members[rels]!).replace(file(png), file(emf)),
  });
  const { page } = await openDeck('/docs/metafile.pptx', bytes);
  await expect(state(page)).resolves.toBe('drawn');
  await expect(page.locator('.pptx-preview-slide-wrapper img').evaluateAll((images) => images.map((image) => (image as HTMLImageElement).naturalWidth))).resolves.toContain(7);
});
