import type { Page } from 'playwright-core';
import type { BrowserHarness } from './browser_harness.ts';

// Opens the bytes as a PDF file of the fake bridge, in English.
export async function openPdfFile(harness: BrowserHarness, bytes: Uint8Array, name = 'doc.pdf'): Promise<{ page: Page; errors: string[] }> {
  const opened = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
  const { page } = opened;
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(
    ([path, base64]) => {
      const bridge = window.__TIRU_FAKE_BRIDGE__!;
      bridge.core.fs.makeDirs('/data');
      bridge.core.fs.writeFile(path, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      bridge.handOverFiles([path]);
    },
    [`/data/${name}`, Buffer.from(bytes).toString('base64')] as const,
  );
  await page.locator('[data-tiru-view="PdfView"]').waitFor();
  return opened;
}

export const pdfView = (page: Page) => page.locator('[data-tiru-view="PdfView"]');
