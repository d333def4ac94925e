import { writePsd } from 'ag-psd';
import JSZip from 'jszip';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { cjpeg } from '../support/jpeg_files.ts';
import { quartersPng } from '../support/quarters_png.ts';
import { concat } from '../support/zip_files.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { argsOfCalls } from './fake_bridge_page.ts';

let harness: BrowserHarness;
// Views load lazily and read in workers: on a busy machine that takes more than a second.
const eventually = { timeout: 15_000 };

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

async function openApp(): Promise<Page> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.locator('[data-tiru-topbar]').waitFor();
  // Every object URL the page makes or releases, to check that previews are let go.
  await page.evaluate(() => {
    const made: string[] = [];
    const released: string[] = [];
    const create = URL.createObjectURL.bind(URL);
    const revoke = URL.revokeObjectURL.bind(URL);
    URL.createObjectURL = (object) => {
      const url = create(object);
      made.push(url);
      return url;
    };
    URL.revokeObjectURL = (url) => {
      released.push(url);
      revoke(url);
    };
    (window as unknown as { __urls: unknown }).__urls = { made, released };
  });
  return page;
}

const urls = (page: Page) => page.evaluate(() => (window as unknown as { __urls: { made: string[]; released: string[] } }).__urls);

async function store(page: Page, path: string, bytes: Uint8Array): Promise<void> {
  await page.evaluate(
    ([target, base64]) => {
      window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs(target.slice(0, target.lastIndexOf('/')));
      window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(target, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
    },
    [path, Buffer.from(bytes).toString('base64')] as const,
  );
}

const openFile = (page: Page, path: string) => page.evaluate((p) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([p]), path);
const pictureStatus = (page: Page) => page.locator('.tiru-picture-status');
const zipOf = (files: Record<string, string | Uint8Array>) => {
  const zip = new JSZip();
  for (const [name, content] of Object.entries(files)) zip.file(name, content);
  return zip.generateAsync({ type: 'uint8array', compression: 'DEFLATE' });
};

describe('the archive view', () => {
  test('tree toggles, text and picture previews, the binary note, and released picture URLs', async () => {
    const page = await openApp();
    await store(page, '/box/bundle.zip', await zipOf({ 'docs/readme.md': '# Hello from the archive', 'docs/pic.PNG': quartersPng(40, 30), 'blob.bin': new Uint8Array(3000) }));
    await openFile(page, '/box/bundle.zip');
    const tree = page.locator('.tiru-archive__tree');
    await expect.poll(() => tree.textContent(), eventually).toContain('3 files');
    const rows = () => tree.getByRole('treeitem').allTextContents();
    await expect.poll(rows, eventually).toEqual(['▾📁 docs', '📄 pic.PNG132 B', '📄 readme.md24 B', '📄 blob.bin2.9 KB']);

    await tree.getByRole('treeitem', { name: /docs/ }).click();
    await expect.poll(rows, eventually).toEqual(['▸📁 docs', '📄 blob.bin2.9 KB']);
    await tree.getByRole('treeitem', { name: /docs/ }).click();

    await tree.getByRole('treeitem', { name: /readme\.md/ }).click();
    await expect.poll(() => page.locator('.tiru-archive__text .cm-content').textContent(), eventually).toContain('# Hello from the archive');

    await tree.getByRole('treeitem', { name: /pic\.PNG/ }).click();
    const picture = page.locator('.tiru-archive__picture img');
    await expect.poll(() => picture.evaluate((node: HTMLImageElement) => node.naturalWidth), eventually).toBe(40);
    const pictureUrl = await picture.getAttribute('src');

    await tree.getByRole('treeitem', { name: /blob\.bin/ }).click();
    await expect.poll(() => page.locator('.tiru-archive__preview').textContent(), eventually).toContain('Binary file, no preview');
    expect((await urls(page)).released).toContain(pictureUrl);

    await tree.getByRole('treeitem', { name: /pic\.PNG/ }).click();
    await expect.poll(() => picture.getAttribute('src'), eventually).not.toBe(pictureUrl);
    const second = await picture.getAttribute('src');
    await store(page, '/box/other.md', new TextEncoder().encode('# other'));
    await openFile(page, '/box/other.md');
    await expect.poll(async () => (await urls(page)).released, eventually).toContain(second);
  });

  test('a damaged archive shows the failure line with the reader\'s text', async () => {
    const page = await openApp();
    await store(page, '/box/broken.zip', new TextEncoder().encode('PK this is not really a zip'));
    await openFile(page, '/box/broken.zip');
    await expect.poll(() => page.locator('.tiru-archive').textContent(), eventually).toMatch(/^The archive could not be opened：.+/);
  });
});

describe('the mind map view', () => {
  test('sheet tabs, the outline with toggles and note markers left out of copies', async () => {
    const page = await openApp();
    const content = [
      { title: 'Plan', rootTopic: { title: 'Trip', children: { attached: [{ title: 'Train', notes: { plain: { content: 'book early' } }, children: { attached: [{ title: 'Seat' }] } }, { title: ' ' }] } } },
      { title: 'Other', rootTopic: { title: 'Second root' } },
    ];
    await store(page, '/maps/trip.xmind', await zipOf({ 'content.json': JSON.stringify(content), 'content.xml': '<xmap-content/>' }));
    await openFile(page, '/maps/trip.xmind');
    const outline = page.locator('.tiru-xmind__outline');
    const topics = () => outline.locator('.tiru-xmind__topic').allTextContents();
    await expect.poll(topics, eventually).toEqual(['Trip', 'Train', 'Seat', '(Untitled)']);
    expect(await page.getByRole('tab').allTextContents()).toEqual(['Plan', 'Other']);
    expect(await outline.getAttribute('data-reading-copy')).toBe('supported');
    expect(await outline.locator('[title="book early"]').getAttribute('data-reading-copy-ignore')).toBe('1');

    await outline.getByRole('button', { name: 'Collapse' }).nth(1).click();
    await expect.poll(topics, eventually).toEqual(['Trip', 'Train', '(Untitled)']);

    await page.getByRole('tab', { name: 'Other' }).click();
    await expect.poll(topics, eventually).toEqual(['Second root']);
    await page.getByRole('tab', { name: 'Plan' }).click();
    await expect.poll(topics, eventually).toEqual(['Trip', 'Train', 'Seat', '(Untitled)']);
  });

  test('a package without content files says so', async () => {
    const page = await openApp();
    await store(page, '/maps/empty.xmind', await zipOf({ 'manifest.json': '{}' }));
    await openFile(page, '/maps/empty.xmind');
    await expect.poll(() => page.locator('.tiru-xmind').textContent(), eventually).toContain('The XMind file could not be opened：Not a valid XMind file (content.json or content.xml is missing)');
  });
});

describe('embedded-preview pictures', () => {
  test('a RAW file shows the larger of its embedded JPEGs', async () => {
    const page = await openApp();
    await store(page, '/photos/shot.nef', concat([new Uint8Array(500).fill(7), cjpeg(16, 12), new Uint8Array(99), cjpeg(96, 64, [], 2), new Uint8Array(300)]));
    await openFile(page, '/photos/shot.nef');
    await expect.poll(() => pictureStatus(page).textContent(), eventually).toContain('Source 96 × 64');
  });

  test('a RAW file without a usable preview shows the RAW message', async () => {
    const page = await openApp();
    await store(page, '/photos/none.dng', new Uint8Array(2000).fill(9));
    await openFile(page, '/photos/none.dng');
    await expect.poll(() => page.locator('[role="alert"]').textContent(), eventually).toContain('no embedded preview');
  });

  test('a PSD shows its composite; one declaring 30,000 × 30,000 pixels shows the PSD message', async () => {
    const page = await openApp();
    const data = new Uint8ClampedArray(40 * 30 * 4).fill(180);
    await store(page, '/art/poster.psd', new Uint8Array(writePsd({ width: 40, height: 30, children: [], imageData: { width: 40, height: 30, data } })));
    await openFile(page, '/art/poster.psd');
    await expect.poll(() => pictureStatus(page).textContent(), eventually).toContain('Source 40 × 30');

    await store(page, '/art/huge.psd', (() => {
      const bytes = new Uint8Array(writePsd({ width: 4, height: 4, children: [] }));
      new DataView(bytes.buffer).setUint32(14, 30_000);
      new DataView(bytes.buffer).setUint32(18, 30_000);
      return bytes;
    })());
    await openFile(page, '/art/huge.psd');
    await expect.poll(() => page.locator('[role="alert"]').textContent(), eventually).toContain("This PSD can't be shown yet");
  });

  test('CorelDRAW: an old RIFF file is too old; a package shows its larger picture', async () => {
    const page = await openApp();
    await store(page, '/art/old.cdr', new TextEncoder().encode('RIFF\0\0\0\0CDR9vrsn'));
    await openFile(page, '/art/old.cdr');
    await expect.poll(() => page.locator('[role="alert"]').textContent(), eventually).toContain('older CorelDRAW file');

    await store(page, '/art/new.cdr', await zipOf({ 'metadata/thumbnails/thumbnail.png': quartersPng(20, 10), 'previews/page1.png': quartersPng(120, 80) }));
    await openFile(page, '/art/new.cdr');
    await expect.poll(() => pictureStatus(page).textContent(), eventually).toContain('Source 120 × 80');
  });

  test('a HEIC the engine decodes never asks for the native preview', async () => {
    const page = await openApp();
    // The engine reads pictures by their bytes, so PNG bytes stand in for a HEIC it can decode.
    await store(page, '/photos/phone.heic', quartersPng(64, 48));
    await openFile(page, '/photos/phone.heic');
    await expect.poll(() => pictureStatus(page).textContent(), eventually).toContain('Source 64 × 48');
    expect(await argsOfCalls(page, 'read_heic_preview')).toEqual([]);
  });

  test('a HEIC the engine cannot decode falls back to the native preview once', async () => {
    const page = await openApp();
    await store(page, '/photos/real.heic', new Uint8Array(64).fill(3));
    await openFile(page, '/photos/real.heic');
    await expect.poll(() => argsOfCalls(page, 'read_heic_preview'), eventually).toHaveLength(1);
    await expect.poll(() => page.locator('[role="alert"]').textContent(), eventually).toContain("This HEIC image can't be shown yet");
  });
});
