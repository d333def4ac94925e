import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { strFromU8, unzipSync } from 'fflate';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from '../browser/browser_harness';
import { unpackNpmPackage } from '../support/npm_package_files';

// Word documents from other projects' test data, shown by the Word view in Chromium: each
// reaches its rendered state with its text on screen and nothing on the console.
const mammoth = unpackNpmPackage('mammoth@1.13.0');
const docx4js = unpackNpmPackage('docx4js@3.3.0');
// Debian's python3-docx (scripts/deps.sh) ships its blank template.
const PYTHON_DOCX_TEMPLATE = '/usr/lib/python3/dist-packages/docx/templates/default.docx';

const documents = [
  ...(mammoth
    ? readdirSync(join(mammoth.root, 'test/test-data'))
        .filter((name) => name.endsWith('.docx'))
        .sort()
        .map((name) => join(mammoth.root, 'test/test-data', name))
    : []),
  ...(docx4js ? [join(docx4js.root, '__tests__/files/loader.docx')] : []),
  ...(existsSync(PYTHON_DOCX_TEMPLATE) ? [PYTHON_DOCX_TEMPLATE] : []),
];
if (!existsSync(PYTHON_DOCX_TEMPLATE)) console.warn(`skipped: ${PYTHON_DOCX_TEMPLATE} is missing (python3-docx not installed)`);

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
  mammoth?.release();
  docx4js?.release();
});

const stage = (page: Page) => page.locator('[data-tiru-view="DocxView"]');

// The first word of four letters or more in the body's text elements, or null for a blank body.
function firstBodyWord(bytes: Uint8Array): string | null {
  const body = strFromU8(unzipSync(bytes, { filter: (file) => file.name === 'word/document.xml' })['word/document.xml']!);
  for (const [, text] of body.matchAll(/<w:t(?:\s[^>]*)?>([^<]*)<\/w:t>/g)) {
    const word = /[A-Za-z]{4,}/.exec(text!)?.[0];
    if (word) return word;
  }
  return null;
}

test.each(documents.map((path) => [path.split('/').slice(-2).join('/'), path]))('%s is shown with its text', async (_name, path) => {
  const bytes = new Uint8Array(readFileSync(path));
  const { page, errors } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(
    ([data]) => {
      const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
      fs.makeDirs('/docs');
      fs.writeFile('/docs/outside.docx', Uint8Array.from(atob(data!), (c) => c.charCodeAt(0)));
      window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/docs/outside.docx']);
    },
    [Buffer.from(bytes).toString('base64')],
  );
  await expect.poll(() => stage(page).getAttribute('data-tiru-docx-state'), { timeout: 60_000 }).toMatch(/rendered|legacy|failed/);
  const shown = { state: await stage(page).getAttribute('data-tiru-docx-state'), errors };
  expect(shown).toEqual({ state: 'rendered', errors: [] });
  const word = firstBodyWord(bytes);
  if (word) await expect(stage(page).innerText()).resolves.toContain(word);
});
