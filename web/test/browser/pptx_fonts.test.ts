import { readFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { mkeot } from '../support/eot_mkeot.ts';
import { withEmbeddedFonts } from '../support/pptx_font_packages.ts';
import { deck } from '../support/pptx_files.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { answerWith, writeFakeFile } from './fake_bridge_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const EMBEDDED = 'Tiru Embedded Probe';
const SAMPLE = 'Wide WWW mmm glyphs';
const BOLD_DEJAVU = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf';
const stage = (page: Page) => page.locator('[data-tiru-view="PptxView"]');
const host = (page: Page) => page.locator('.tiru-pptx-host');

interface AuditRecord {
  fileName: string;
  requested: string[];
  available: string[];
  missing: string[];
  missingDetails: Array<{ family: string; status: string; reason: string }>;
}

async function fontDeck(permissions: number): Promise<Uint8Array> {
  const drawn = await deck((slide) => {
    slide.addText(SAMPLE, { x: 0.5, y: 0.5, w: 9, h: 1, fontFace: EMBEDDED });
    slide.addText(SAMPLE, { x: 0.5, y: 2, w: 9, h: 1, fontFace: 'Nowhere Sans Probe' });
    slide.addText(SAMPLE, { x: 0.5, y: 3.5, w: 9, h: 1, fontFace: 'DejaVu Serif' });
    slide.addText(SAMPLE, { x: 0.5, y: 5, w: 9, h: 0.5, fontFace: 'DM Sans' });
  });
  return withEmbeddedFonts(drawn, [{ family: EMBEDDED, eot: mkeot(BOLD_DEJAVU, permissions) }]);
}

// `prepare` runs on the page before the deck is handed over.
async function openDeck(bytes: Uint8Array, prepare: (page: Page) => Promise<void> = async () => undefined): Promise<Page> {
  const { page } = await harness.openPage('/', {
    beforePage: () => window.addEventListener('tiru:pptx-font-audit', (event) => ((window as unknown as { audits: unknown[] }).audits ??= []).push((event as CustomEvent).detail)),
  });
  await prepare(page);
  await writeFakeFile(page, '/docs/fonts.pptx', bytes);
  await page.evaluate((file) => window.__TIRU_FAKE_BRIDGE__!.handOverFiles([file]), '/docs/fonts.pptx');
  await expect.poll(() => stage(page).getAttribute('data-tiru-pptx-state'), { timeout: 20_000 }).toBe('drawn');
  return page;
}

const audit = async (page: Page): Promise<AuditRecord> => {
  await expect.poll(() => host(page).getAttribute('data-tiru-pptx-font-audit')).not.toBeNull();
  return JSON.parse((await host(page).getAttribute('data-tiru-pptx-font-audit'))!) as AuditRecord;
};

// The width of the sample in a family, drawn in the page.
const widthIn = (page: Page, family: string) =>
  page.evaluate(
    ([name, sample]) => {
      const context = document.createElement('canvas').getContext('2d')!;
      context.font = `40px "${name}", monospace`;
      return context.measureText(sample!).width;
    },
    [family, SAMPLE],
  );

test('an embedded font loads, changes measured widths and is audited with the families the runs ask for', async () => {
  const page = await openDeck(await fontDeck(0));
  const record = await audit(page);
  expect(record.fileName).toBe('fonts.pptx');
  expect(record.requested).toEqual(expect.arrayContaining([EMBEDDED, 'Nowhere Sans Probe', 'DejaVu Serif', 'DM Sans']));
  // Installed on the system and never loaded by the view; shipped with the app.
  expect(record.available).toEqual(expect.arrayContaining([EMBEDDED, 'DejaVu Serif', 'DM Sans']));
  expect(record.missing).toEqual(['Nowhere Sans Probe']);
  expect(record.missingDetails).toEqual([{ family: 'Nowhere Sans Probe', status: 'research-required', reason: 'exact-font-license-or-source-not-yet-verified' }]);
  expect(await widthIn(page, EMBEDDED)).not.toBeCloseTo(await widthIn(page, 'Nowhere Sans Probe'), 1);
  // The event carries the record the attribute holds.
  await expect.poll(() => page.evaluate(() => (window as unknown as { audits?: unknown[] }).audits ?? [])).toEqual([record]);
});

test("Debian's Bebas Neue, an OpenType font with CFF outlines, loads from its EOT wrapping and changes measured widths", async () => {
  const family = 'Tiru Embedded Bebas';
  const drawn = await deck((slide) => slide.addText(SAMPLE, { x: 0.5, y: 0.5, w: 9, h: 1, fontFace: family }));
  const page = await openDeck(withEmbeddedFonts(drawn, [{ family, eot: mkeot('/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf') }]));
  const record = await audit(page);
  expect(record.available).toContain(family);
  const loaded = await page.evaluate((name) => [...document.fonts].filter((face) => face.family.replace(/"/g, '') === name).map((face) => face.status), family);
  expect(loaded).toEqual(['loaded']);
  expect(await widthIn(page, family)).not.toBeCloseTo(await widthIn(page, 'Nowhere Sans Probe'), 0);
});

test('broken embedded fonts fail one by one and the deck still opens with its good font', async () => {
  const good = mkeot(BOLD_DEJAVU);
  const declaring2GB = good.slice();
  new DataView(declaring2GB.buffer).setUint32(0, 0x80000000, true);
  new DataView(declaring2GB.buffer).setUint32(4, 0x80000000, true);
  const broken = [
    { family: 'Tiru Truncated Probe', eot: good.slice(0, 40) },
    { family: 'Tiru Huge Probe', eot: declaring2GB },
    { family: 'Tiru Noise Probe', eot: Uint8Array.from({ length: 4096 }, (_, i) => (i * 7919 + 13) & 0xff) },
  ];
  const fonts = [...broken, { family: EMBEDDED, eot: good }];
  const drawn = await deck((slide) => fonts.forEach(({ family }, n) => slide.addText(SAMPLE, { x: 0.5, y: 0.5 + n, w: 9, h: 0.8, fontFace: family })));
  const page = await openDeck(withEmbeddedFonts(drawn, fonts));
  const record = await audit(page);
  expect(record.available).toContain(EMBEDDED);
  expect(record.missing).toEqual(expect.arrayContaining(broken.map(({ family }) => family)));
  expect(await host(page).textContent()).toContain(SAMPLE);
});

test('a preview-and-print font is withdrawn when editing starts', async () => {
  const page = await openDeck(await fontDeck(0x4));
  const faces = () => page.evaluate((family) => [...document.fonts].filter((face) => face.family.replace(/"/g, '') === family && face.status === 'loaded').length, EMBEDDED);
  await expect.poll(faces).toBe(1);
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: 'Edit' }).click();
  await expect.poll(faces).toBe(0);
});

test('a font of the managed pack is fetched from the data folder as an asset and audited as available', async () => {
  const family = 'Tiru Pack Probe';
  const fontPath = '/data/pptx-fonts/PackProbe-Bold.ttf';
  const drawn = await deck((slide) => slide.addText(SAMPLE, { x: 0.5, y: 0.5, w: 9, h: 1, fontFace: family }));
  const page = await openDeck(drawn, async (page) => {
    await writeFakeFile(page, fontPath, new Uint8Array(readFileSync(BOLD_DEJAVU)));
    await answerWith(page, 'read_pptx_font_pack', [{ fonts: [{ family, path: fontPath, weight: 700, style: 'normal' }], warnings: [] }]);
  });
  const record = await audit(page);
  expect(record.available).toContain(family);
  expect(record.missing).not.toContain(family);
  // Measured in the pack's face, not in the fallback.
  expect(await widthIn(page, family)).not.toBeCloseTo(await widthIn(page, 'Nowhere Sans Probe'), 0);
});
