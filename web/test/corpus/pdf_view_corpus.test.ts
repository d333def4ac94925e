// The PDF view on outside documents (Chromium, fake bridge): Debian's Ghostscript manual on
// colour management and the pdf.js package's hello-world example.
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from '../browser/browser_harness.ts';
import { openPdfFile, pdfView } from '../browser/pdf_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

test('the Ghostscript colour management manual opens with text on every page, and "ICC" is counted', { timeout: 300_000 }, async () => {
  const { page, errors } = await openPdfFile(harness, new Uint8Array(readFileSync('/usr/share/doc/ghostscript/GS9_Color_Management.pdf')), 'GS9_Color_Management.pdf');
  await expect.poll(() => pdfView(page).getAttribute('data-reading-copy'), { timeout: 240_000 }).toBe('supported');
  await expect(page.locator('.pdf-page').count()).resolves.toBe(42);
  await page.locator('.pdf-view').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Control+f');
  await page.keyboard.type('ICC');
  await expect.poll(() => page.locator('.pdf-find-count').textContent(), { timeout: 120_000 }).toMatch(/^1\/\d+$/);
  const count = Number((await page.locator('.pdf-find-count').textContent())!.split('/')[1]);
  expect(count).toBeGreaterThan(40);
  expect(errors).toEqual([]);
});

test('the pdf.js hello-world example opens with its text', { timeout: 120_000 }, async () => {
  const { page } = await openPdfFile(harness, new Uint8Array(readFileSync('/usr/share/doc/libjs-pdf/examples/learning/helloworld.pdf')), 'helloworld.pdf');
  await expect.poll(() => pdfView(page).getAttribute('data-reading-copy'), { timeout: 60_000 }).toBe('supported');
  await expect(page.locator('.textLayer').first().textContent()).resolves.toContain('Hello, world!');
});
