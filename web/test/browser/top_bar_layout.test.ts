import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

function documents(bridge: FakeBridge): void {
  const put = (path: string, value: string | Uint8Array) =>
    bridge.core.fs.writeFile(path, typeof value === 'string' ? new TextEncoder().encode(value) : value);
  bridge.core.fs.makeDirs('/docs');
  put('/docs/quarterly report.md', '# Report\n');
  put('/docs/server output.log', 'started\n');
  put('/docs/landing page.html', '<!doctype html><h1>Landing</h1>');
  put('/docs/chart.tsx', 'export default () => <b>hi</b>;\n');
  put('/docs/figures.pdf', Uint8Array.from([0x25, 0x50, 0x44, 0x46]));
  put('/docs/legacy.txt', Uint8Array.from([0xc4, 0xe3, 0xba, 0xc3]));
}

// What overflows or wraps: a text on more than one line, a control beyond the window.
function layoutFaults(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const bar = document.querySelector<HTMLElement>('[data-tiru-topbar]')!;
    const faults: string[] = [];
    const texts = document.createTreeWalker(bar, NodeFilter.SHOW_TEXT);
    for (let node = texts.nextNode(); node; node = texts.nextNode()) {
      const text = node.textContent!.trim();
      if (!text) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      const rects = [...range.getClientRects()].filter((rect) => rect.width > 0);
      if (new Set(rects.map((rect) => Math.round(rect.top))).size > 1) faults.push(`wraps: ${text}`);
      // What a clipping box cuts off (with an ellipsis) is not beyond the window.
      let clip = node.parentElement;
      while (clip && clip !== bar && getComputedStyle(clip).overflowX !== 'hidden') clip = clip.parentElement;
      const clipRight = clip && clip !== bar ? clip.getBoundingClientRect().right : Infinity;
      if (rects.some((rect) => Math.min(rect.right, clipRight) > window.innerWidth + 1)) faults.push(`beyond the window: ${text}`);
    }
    return faults;
  });
}

const nameCut = (page: Page) =>
  page.locator('[data-tiru-file-identity]').evaluate((identity) => identity.scrollWidth > identity.clientWidth + 1);

async function openAt(width: number, path: string | null, language = 'en'): Promise<Page> {
  const { page } = await harness.openPage('/', { fakeSetup: [documents], storage: { 'velt.lang': language } });
  await page.setViewportSize({ width, height: 760 });
  await page.locator('[data-tiru-topbar]').waitFor();
  if (path) {
    await page.evaluate((p) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([p]), path);
    await page.locator('[data-tiru-file-identity] b').filter({ hasText: path.split('/').pop()! }).waitFor();
  }
  await page.locator('[data-tiru-topbar]').hover();
  return page;
}

const KINDS: Array<[string, string | null]> = [
  ['no document', null],
  ['Markdown', '/docs/quarterly report.md'],
  ['text', '/docs/server output.log'],
  ['HTML', '/docs/landing page.html'],
  ['a component', '/docs/chart.tsx'],
  ['PDF', '/docs/figures.pdf'],
  ['GBK text', '/docs/legacy.txt'],
];

test.each((['en', 'zh'] as const).flatMap((language) => KINDS.map(([kind, path]) => [language, kind, path] as const)))(
  'in the %s interface at 1,180 px the bar for %s lays out on one line with the whole name',
  async (language, _kind, path) => {
    const page = await openAt(1180, path, language);
    await expect.poll(() => layoutFaults(page)).toEqual([]);
    if (path) await expect(nameCut(page)).resolves.toBe(false);
    await page.close();
  },
);

test('HTML in edit and source modes still fits at 1,180 px', async () => {
  const page = await openAt(1180, '/docs/landing page.html');
  await page.getByRole('button', { name: 'Edit', exact: true }).click();
  await expect.poll(() => layoutFaults(page)).toEqual([]);
  await page.getByRole('button', { name: 'Source', exact: true }).click();
  await page.getByRole('button', { name: 'Exit source', exact: true }).waitFor();
  await expect.poll(() => layoutFaults(page)).toEqual([]);
  await expect(nameCut(page)).resolves.toBe(false);
});

test.each([
  ['between the narrow rule and 1,180 px the name gives way first', 900, 'visible'],
  ['under 680 px the narrow rules move close and the auto-save switch into the more-actions menu', 640, 'hidden'],
])('%s', async (_name, width, closeShown) => {
  const page = await openAt(width, '/docs/landing page.html');
  await expect.poll(() => layoutFaults(page)).toEqual([]);
  const close = page.getByRole('button', { name: '✕ Close' });
  await expect(close.isVisible()).resolves.toBe(closeShown === 'visible');
  if (closeShown === 'hidden') {
    await page.getByRole('button', { name: 'More actions' }).click();
    await expect(page.getByRole('menuitem', { name: '✕ Close' }).isVisible()).resolves.toBe(true);
    await expect(page.getByRole('menuitemcheckbox', { name: '○ Auto save' }).isDisabled()).resolves.toBe(true);
  }
});
