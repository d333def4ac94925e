import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { pasteOverAll } from './block_editor_page.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

function files(bridge: FakeBridge): void {
  const put = (path: string, value: string | Uint8Array) =>
    bridge.core.fs.writeFile(path, typeof value === 'string' ? new TextEncoder().encode(value) : value);
  bridge.core.fs.makeDirs('/docs/folder');
  put('/docs/note.md', '# Note\n\n中文正文 and English body.\n');
  put('/docs/tool.py', 'print("你好")\n');
  put('/docs/legacy.txt', Uint8Array.from([0xc4, 0xe3, 0xba, 0xc3]));
  put('/docs/program.log', Uint8Array.from([0x7f, 0x45, 0x4c, 0x46, 0x00, 0xff, 0xfe]));
  put('/docs/page.html', '<!doctype html><h1>页面</h1>');
}

// Every text of the interface a person can read or hear: text, tooltips, accessible names
// and placeholders, outside the shown document (names in quotes are the user's own).
function interfaceTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const documentContent = '[data-tiru-view]:not([data-tiru-view="HomeScreen"]), [data-tiru-file-identity] b';
    const texts: string[] = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const parent = node.parentElement;
      if (!parent || parent.closest(documentContent) || parent.closest('script, style')) continue;
      if (node.textContent!.trim()) texts.push(node.textContent!.trim());
    }
    for (const element of document.body.querySelectorAll('[title], [aria-label], [placeholder]')) {
      if (element.closest(documentContent)) continue;
      // The file identity names the user's file in its tooltip too.
      const fileName = element.closest('[data-tiru-file-identity]')?.querySelector('b')?.textContent ?? '';
      for (const name of ['title', 'aria-label', 'placeholder']) {
        const value = element.getAttribute(name)?.replace(fileName, '');
        if (value?.trim()) texts.push(value.trim());
      }
    }
    return texts;
  });
}

const CJK = /[\u3000-\u303f\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]/;
// Names and codes that stay as they are in the Chinese interface.
const NAMES_AND_CODES = [/「[^」]*」/g, /[^\s「」（）:：]+\.[a-z0-9]{1,5}\b/g, /（[^）]*(os error|[A-Z_]{4,})[^）]*）/g, /\b(Harnic|Tiru|AI|HTML|Markdown|PDF|Office|UTF-8|UTF-16LE|UTF-16BE|GBK|GB18030|KB|MB|N|tsx|jsx)\b/g];

function wrongLanguage(language: 'en' | 'zh', texts: string[]): string[] {
  if (language === 'en') return texts.filter((text) => CJK.test(text.replace(/“[^”]*”/g, '')));
  return texts.filter((text) => /[A-Za-z]{2,}/.test(NAMES_AND_CODES.reduce((rest, pattern) => rest.replace(pattern, ''), text)));
}

async function handOver(page: Page, path: string): Promise<void> {
  await page.evaluate((p) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([p]), path);
}

// The main states of the window, each checked where it stands.
const STATES: Array<[string, (page: Page) => Promise<void>]> = [
  ['home screen', async () => undefined],
  ['Markdown', async (page) => {
    await handOver(page, '/docs/note.md');
    await page.locator('[data-tiru-file-identity] b', { hasText: 'note.md' }).waitFor();
  }],
  ['code', async (page) => {
    await handOver(page, '/docs/tool.py');
    await page.locator('[data-tiru-file-identity] b', { hasText: 'tool.py' }).waitFor();
  }],
  ['GBK text with its notice', async (page) => {
    await handOver(page, '/docs/legacy.txt');
    await page.locator('[data-tiru-encoding-readonly]').waitFor();
  }],
  ['binary data as a hex dump', async (page) => {
    await handOver(page, '/docs/program.log');
    await page.locator('[data-tiru-encoding-readonly="binary"]').waitFor();
  }],
  ['HTML with its modes', async (page) => {
    await handOver(page, '/docs/page.html');
    await page.locator('[data-tiru-file-identity] b', { hasText: 'page.html' }).waitFor();
  }],
  ['a missing file', async (page) => {
    await handOver(page, '/docs/gone.md');
    await page.locator('.tiru-message').waitFor();
  }],
  ['a folder', async (page) => {
    await handOver(page, '/docs/folder');
    await page.locator('.tiru-message').waitFor();
  }],
  ['the more-actions menu', async (page) => {
    await handOver(page, '/docs/note.md');
    await page.locator('[data-tiru-file-identity] b', { hasText: 'note.md' }).waitFor();
    await page.locator('[data-tiru-topbar]').hover();
    await page.locator('[data-tiru-topbar-actions] button[aria-expanded]', { hasText: '⋯' }).click();
    await page.locator('[role="menu"], .tiru-menu').first().waitFor();
  }],
  ['the close decision', async (page) => {
    // A file of its own: drafts of earlier pages stay in the browser's storage.
    const path = await page.evaluate(() => {
      const fresh = `/docs/${crypto.randomUUID()}.md`;
      window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(fresh, new TextEncoder().encode('# Note\n'));
      return fresh;
    });
    await handOver(page, path);
    await page.locator('[data-tiru-file-identity] b', { hasText: path.split('/').pop()! }).waitFor();
    await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.injectEvent('menu', 'toggle_edit'));
    await pasteOverAll(page, '# Note\n\nchanged\n');
    await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.injectEvent('menu', 'close'));
    await page.locator('[data-tiru-close-protection]').waitFor();
  }],
];

const CASES = (['en', 'zh'] as const).flatMap((language) =>
  STATES.map(([name, reach]) => [language, name, reach] as const),
);

test.each(CASES)('in the %s interface, %s shows only texts of that language', async (language, _name, reach) => {
  const { page } = await harness.openPage('/', { fakeSetup: [files], storage: { 'velt.lang': language } });
  await page.locator('[data-tiru-topbar]').waitFor();
  await reach(page);
  await page.locator('[data-tiru-topbar]').hover();
  expect(wrongLanguage(language, await interfaceTexts(page))).toEqual([]);
  await page.close();
});
