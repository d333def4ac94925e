import * as CFB from 'cfb';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { bundleForPage } from '../page_bundle.ts';
import { docx, paragraph, textBox, W_NS } from '../support/docx_files.ts';
import { legacyDoc } from '../support/legacy_doc_files.ts';
import { deflatedZeros, rawZip } from '../support/zip_files.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';

let harness: BrowserHarness;
let pagination: string;

beforeAll(async () => {
  harness = await startBrowserHarness();
  pagination = await bundleForPage('src/views/docx/docx_pagination.ts', 'TiruPagination');
});

afterAll(async () => {
  await harness?.close();
});

const stage = (page: Page) => page.locator('[data-tiru-view="DocxView"]');

// Opens `bytes` under `path` through the fake bridge and waits for the view to settle.
async function openDocument(path: string, bytes: Uint8Array, language: 'en' | 'zh' = 'en'): Promise<{ page: Page; errors: string[] }> {
  const opened = await harness.openPage('/', { storage: { 'velt.lang': language } });
  const { page } = opened;
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(
    ([file, data]) => {
      const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
      fs.makeDirs('/docs');
      fs.writeFile(file as string, Uint8Array.from(atob(data as string), (c) => c.charCodeAt(0)));
    },
    [path, Buffer.from(bytes).toString('base64')],
  );
  await page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), path);
  await expect.poll(() => stage(page).getAttribute('data-tiru-docx-state'), { timeout: 20_000 }).toMatch(/rendered|legacy|failed/);
  return opened;
}

const shownFailure = (page: Page) => page.locator('.tiru-docx-failed').textContent();

test('a Word document renders; its links and alternative chunk are disarmed; symbol bullets are mapped; a text box gets its fallback box', async () => {
  const chunk = `<html><body><script>
    parent.document.body.setAttribute('data-chunk-ran', '1');
    localStorage.setItem('chunk-ran', '1');
    parent.__TIRU_FAKE_BRIDGE__.core.fs.writeFile('/docs/chunk-ran', new Uint8Array(1));
  </script>chunk</body></html>`;
  const link = (id: string, text: string) => `<w:p><w:hyperlink r:id="${id}"><w:r><w:t>${text}</w:t></w:r></w:hyperlink></w:p>`;
  const bytes = docx({
    body: `${paragraph('Hello from Word')}${paragraph('\uf0b7 first point')}${textBox(['Boxed ', 'words'])}${link('rIdJs', 'script link')}${link('rIdWeb', 'web link')}
      <w:altChunk r:id="rIdChunk"/>`,
    relationships: {
      rIdJs: ['hyperlink', "javascript:parent.document.body.setAttribute('data-link-ran','1')", true],
      rIdWeb: ['hyperlink', 'https://example.org/', true],
      rIdChunk: ['aFChunk', 'chunk.html'],
    },
    members: { 'word/chunk.html': chunk },
  });
  const { page, errors } = await openDocument('/docs/hello.docx', bytes);
  await expect(stage(page).getAttribute('data-tiru-docx-state')).resolves.toBe('rendered');
  const text = await page.locator('.tiru-docx-document').textContent();
  expect(text).toContain('Hello from Word');
  expect(text).toContain('• first point');
  expect(text).not.toMatch(/[\uf000-\uf0ff]/);
  await expect(page.getByText('script link').evaluate((node) => node.closest('a')!.hasAttribute('href'))).resolves.toBe(false);
  await expect(page.getByText('web link').evaluate((node) => node.closest('a')!.getAttribute('href'))).resolves.toBe('https://example.org/');
  await page.getByText('script link').click();
  await expect(page.locator('iframe').getAttribute('sandbox')).resolves.toBe('');
  await page.waitForTimeout(300);
  const traces = await page.evaluate(() => ({
    marked: document.body.getAttribute('data-chunk-ran') ?? document.body.getAttribute('data-link-ran'),
    stored: localStorage.getItem('chunk-ran'),
    written: window.__TIRU_FAKE_BRIDGE__!.core.fs.isFile('/docs/chunk-ran'),
  }));
  expect(traces).toEqual({ marked: null, stored: null, written: false });
  await expect(stage(page).getAttribute('data-reading-copy')).resolves.toBe('supported');
  const fallback = page.locator('.docx-drawing[data-docx-wrap="square"] .docx-textbox-fallback[data-tiru-docx-fallback="textbox"]');
  await expect(fallback.textContent()).resolves.toBe('Boxed words');
  expect(errors.filter((error) => !/sandboxed|Blocked script/i.test(error))).toEqual([]);
});

test('a table taller than three pages is split with its header repeated, notes stay on the last page, and paginating again changes nothing', async () => {
  const cell = (text: string) => `<w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr>${paragraph(text)}</w:tc>`;
  const rows = Array.from({ length: 130 }, (_, i) => `<w:tr>${cell(`row ${i + 1}`)}${cell(`value ${i + 1}`)}</w:tr>`).join('');
  const header = `<w:tr><w:trPr><w:tblHeader/></w:trPr>${cell('Name')}${cell('Value')}</w:tr>`;
  const noted = '<w:p><w:r><w:t>Before the table</w:t></w:r><w:r><w:footnoteReference w:id="1"/></w:r></w:p>';
  const footnotes = `<?xml version="1.0" encoding="UTF-8"?><w:footnotes xmlns:w="${W_NS}">
    <w:footnote w:id="1"><w:p><w:r><w:t>The note</w:t></w:r></w:p></w:footnote></w:footnotes>`;
  const bytes = docx({
    body: `${noted}<w:tbl><w:tblPr/>${header}${rows}</w:tbl>`,
    relationships: { rIdNotes: ['footnotes', 'footnotes.xml'] },
    members: { 'word/footnotes.xml': footnotes },
  });
  const { page, errors } = await openDocument('/docs/table.docx', bytes);
  const chunks = await page.locator('table[data-tiru-docx-table-chunk]').evaluateAll((tables) =>
    tables.map((table) => ({
      chunk: table.getAttribute('data-tiru-docx-table-chunk'),
      header: table.querySelector('thead tr')?.textContent,
      repeated: table.querySelector('thead tr')?.getAttribute('data-tiru-repeated-header') ?? null,
    })),
  );
  expect(chunks.length).toBeGreaterThanOrEqual(3);
  chunks.forEach((chunk, i) => {
    expect(chunk).toEqual({ chunk: `${i + 1}/${chunks.length}`, header: 'NameValue', repeated: i === 0 ? null : 'true' });
  });
  const pages = await page.locator('section.docx[data-tiru-docx-page]').count();
  expect(pages).toBeGreaterThanOrEqual(chunks.length);
  const rowsShown = await page.locator('.tiru-docx-document tbody tr').count();
  expect(rowsShown).toBe(130);
  const notesOnPages = await page.locator('section.docx[data-tiru-docx-page]').evaluateAll((sections) =>
    sections.map((section) => section.querySelectorAll(':scope > ol.docx-notes').length),
  );
  expect(notesOnPages).toEqual([...Array(pages - 1).fill(0), 1]);
  await expect(page.locator('ol.docx-notes').textContent()).resolves.toContain('The note');

  await page.addScriptTag({ content: pagination });
  const again = await page.evaluate(() => {
    const root = document.querySelector('.tiru-docx-document')!;
    const before = root.innerHTML;
    const counters = (window as unknown as { TiruPagination: { paginate(root: Element): unknown } }).TiruPagination.paginate(root);
    return { counters, unchanged: root.innerHTML === before };
  });
  expect(again).toEqual({ counters: null, unchanged: true });
  expect(errors).toEqual([]);
});

test('a Word 97-2003 file opens as its text on the legacy page and cannot be edited', async () => {
  const bytes = legacyDoc({ pieces: [{ text: 'Old words\rSecond line\r', compressed: true }] });
  const { page } = await openDocument('/docs/old.doc', bytes);
  await expect(stage(page).getAttribute('data-tiru-docx-state')).resolves.toBe('legacy');
  await expect(page.locator('.tiru-docx-legacy-note').textContent()).resolves.toContain('Legacy .doc');
  await expect(page.locator('.tiru-docx-legacy-paper').textContent()).resolves.toBe('Old words\nSecond line\n');
  await expect(page.locator('[contenteditable="true"]').count()).resolves.toBe(0);
  await expect(stage(page).getAttribute('data-reading-copy')).resolves.toBe('supported');
});

function workbookCompoundFile(): Uint8Array {
  const container = CFB.utils.cfb_new();
  CFB.utils.cfb_add(container, 'Workbook', new Uint8Array(4096));
  return Uint8Array.from(CFB.write(container, { type: 'array' }) as ArrayLike<number>);
}

const good = docx({ body: paragraph('fine') });

test.each([
  ['a truncated package', good.subarray(0, good.length - 40), 'Office package is damaged or not a ZIP archive'],
  ['a PNG named .docx', Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, ...new Uint8Array(200)]), 'Office package is damaged or not a ZIP archive'],
  // Small stand-ins: the unit tables walk real archives of 20,000 entries and bombs that hide their size.
  ['20,000 entries', rawZip([], { statedCount: 20_000 }), 'Office package has too many entries'],
  [
    'a ZIP bomb',
    rawZip([{ name: 'word/document.xml', data: deflatedZeros(1000), method: 8, declaredSize: 300 * 2 ** 20 }]),
    'Office package expands beyond the safe limit',
  ],
  ['malformed XML', docx({ body: '<w:p><w:r><w:t>open' }), ''],
  ['a package without a Word document', rawZip([{ name: 'a.txt', data: new Uint8Array(3), method: 0, declaredSize: 3 }]), 'word/document.xml'],
  ['a compound file that is not Word', workbookCompoundFile(), '不是 Word 文档（缺 WordDocument 流）'],
])('%s fails with a clear text', async (_name, bytes, expected) => {
  const { page } = await openDocument('/docs/bad.docx', bytes);
  await expect(stage(page).getAttribute('data-tiru-docx-state')).resolves.toBe('failed');
  const failure = await shownFailure(page);
  expect(failure).toMatch(/^Failed to open Word: ./);
  expect(failure).toContain(expected);
});

test('a package the guard refuses fails in the interface language', async () => {
  const { page } = await openDocument('/docs/bad.docx', rawZip([], { statedCount: 20_000 }), 'zh');
  await expect(shownFailure(page)).resolves.toBe('打开 Word 失败：Office 文件包内的条目过多');
});
