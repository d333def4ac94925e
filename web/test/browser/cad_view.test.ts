import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { makePdfDrawings } from '../unit/cad_pdf/cad_pdf_support.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { handOver, inspect, writeFakeFiles, type Files } from './model3d_page.ts';

let harness: BrowserHarness;
let drawings: string;

beforeAll(async () => {
  drawings = makePdfDrawings();
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const drawing = (name: string) => new Uint8Array(readFileSync(join(drawings, `${name}.dxf`)));
const view = (page: Page) => page.locator('[data-tiru-view="CadView"]');

async function openDrawing(files: Files) {
  const opened = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
  const { page } = opened;
  await page.locator('[data-tiru-topbar]').waitFor();
  await writeFakeFiles(page, files);
  await handOver(page, Object.keys(files)[0]!);
  await view(page).waitFor();
  return opened;
}

const ready = (page: Page) => view(page).getByRole('button', { name: 'Show whole drawing' }).waitFor({ timeout: 60_000 });

function fakeFile(page: Page, path: string): Promise<Uint8Array> {
  return page
    .evaluate((file) => {
      let text = '';
      for (const byte of window.__TIRU_FAKE_BRIDGE__!.core.fs.readFile(file)) text += String.fromCharCode(byte);
      return btoa(text);
    }, path)
    .then((base64) => new Uint8Array(Buffer.from(base64, 'base64')));
}

function pdfText(bytes: Uint8Array): string {
  const path = join(drawings, `exported-${Date.now()}.pdf`);
  writeFileSync(path, bytes);
  execFileSync('qpdf', ['--check', path]);
  return execFileSync('pdftotext', [path, '-'], { encoding: 'utf8' }).replace(/\s+/g, '');
}

describe('a DXF drawing', () => {
  test('opens to the fitted preview with its layers, and the top bar zoom reaches it and back', async () => {
    const { page, errors } = await openDrawing({ '/data/frames.dxf': drawing('frames') });
    await ready(page);
    const description = await inspect(page);
    expect(description).toMatchObject({ type: 'cad' });
    expect((description.layers as { name: string }[]).map((l) => l.name)).toEqual(expect.arrayContaining(['0', 'Notes']));
    const width = (description.camera as { width: number }).width;
    await page.keyboard.press('Control+Equal');
    await expect.poll(async () => ((await inspect(page)).camera as { width: number }).width).toBeCloseTo(width / 1.1, 3);
    await page.evaluate(() => window.__TIRU_ACTIVE_VIEWER__!()!.act({ action: 'zoom', factor: 2 }));
    await page.locator('[data-tiru-topbar]').hover();
    await expect.poll(() => page.locator('.tiru-topbar-zoom-value').textContent()).toBe('220%');
    const act = (action: Record<string, unknown>) =>
      page.evaluate((given) => window.__TIRU_ACTIVE_VIEWER__!()!.act(given as { action: string }).then(() => 'ok', (error: Error) => error.message), action);
    expect(await act({ action: 'zoom', factor: 20 })).toBe('Zoom factor must be 0.1–10');
    expect(await act({ action: 'rotate' })).toBe('2D CAD supports fit, pan and zoom');
    expect(await act({ action: 'fit' })).toBe('ok');
    await expect.poll(() => page.locator('.tiru-topbar-zoom-value').textContent()).toBe('100%');
    expect(errors).toEqual([]);
  });

  test('a hidden layer stays out of the exported PDF', async () => {
    const { page } = await openDrawing({ '/data/frames.dxf': drawing('frames') });
    await ready(page);
    await view(page).getByRole('button', { name: /^Layers · / }).click();
    await view(page).getByRole('checkbox', { name: 'Notes' }).uncheck();
    await page.evaluate(() => {
      window.__TIRU_FAKE_BRIDGE__!.core.saveDialogAnswer = '/data/out.pdf';
    });
    await view(page).getByRole('button', { name: 'Export PDF' }).click();
    await view(page).getByRole('button', { name: 'Export…' }).click();
    await expect.poll(() => view(page).locator('.tiru-cad-toast').textContent(), { timeout: 60_000 }).toBe('PDF exported: 2 pages');
    expect(pdfText(await fakeFile(page, '/data/out.pdf'))).not.toContain('SHEET');
  });
});

/** Clicks the canvas where a drawing point lies (from the viewer's own camera). */
async function clickDrawing(page: Page, x: number, y: number) {
  const { camera } = (await inspect(page)) as { camera: { x: number; y: number; width: number } };
  const canvas = view(page).locator('canvas');
  const box = (await canvas.boundingBox())!;
  const height = (camera.width * box.height) / box.width;
  await page.mouse.click(box.x + ((x - camera.x) / camera.width) * box.width + box.width / 2, box.y + box.height / 2 - ((y - camera.y) / height) * box.height);
}

const editBar = (page: Page) => view(page).locator('.tiru-cad-editbar');
const editStatus = (page: Page) => editBar(page).getByRole('status').textContent();

async function startEditing(page: Page, status = 'Click text in the drawing to change it') {
  await view(page).getByRole('button', { name: 'Edit text' }).click();
  await expect.poll(() => editStatus(page), { timeout: 60_000 }).toBe(status);
}

// Each apply reloads the drawing and measures its texts again: slow on a loaded machine.
describe('editing texts', { timeout: 180_000 }, () => {
  test('a found text changes in the popup, reloads with the camera kept, and saves as a DXF differing only there', async () => {
    const original = drawing('frames');
    const { page, errors } = await openDrawing({ '/data/frames.dxf': original });
    await ready(page);
    await startEditing(page);
    await editBar(page).getByRole('searchbox').fill('right sheet');
    await editBar(page).getByRole('searchbox').press('Enter');
    await expect.poll(() => editBar(page).locator('.tiru-cad-editbar-count').textContent()).toBe('1/1');
    const canvas = (await view(page).locator('canvas').boundingBox())!;
    await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
    const popup = view(page).getByRole('dialog');
    await popup.locator('textarea').fill('RIGHT PAGE');
    await popup.locator('textarea').press('Enter');
    await expect.poll(() => editBar(page).getByRole('button', { name: /^1 changed · Not saved$/ }).count()).toBe(1);
    const before = ((await inspect(page)) as { camera: { x: number; width: number } }).camera;
    await expect.poll(() => editStatus(page), { timeout: 60_000 }).toBe('Click text in the drawing to change it');
    const after = ((await inspect(page)) as { camera: { x: number; width: number } }).camera;
    expect(after.x).toBeCloseTo(before.x, 6);
    expect(after.width).toBeCloseTo(before.width, 6);
    await page.evaluate(() => {
      window.__TIRU_FAKE_BRIDGE__!.core.saveDialogAnswer = '/data/edited.dxf';
    });
    await editBar(page).getByRole('button', { name: 'Save As…' }).click();
    await expect.poll(() => editBar(page).getByRole('button', { name: /^1 changed$/ }).count(), { timeout: 30_000 }).toBe(1);
    const edited = new TextDecoder().decode(await fakeFile(page, '/data/edited.dxf'));
    const lines = new TextDecoder().decode(original).split('\n');
    const changed = edited.split('\n').flatMap((line, i) => (line === lines[i] ? [] : [[lines[i], line]]));
    expect(changed).toEqual([['RIGHT SHEET', 'RIGHT PAGE']]);
    expect(errors).toEqual([]);
  });

  test('an R2000 drawing in ANSI_936 lists and measures its Chinese text', async () => {
    const { page } = await openDrawing({ '/data/gbk.dxf': drawing('gbk_r2000') });
    await ready(page);
    await startEditing(page);
    await editBar(page).getByRole('searchbox').fill('中文');
    await editBar(page).getByRole('searchbox').press('Enter');
    await expect.poll(() => editBar(page).locator('.tiru-cad-editbar-count').textContent()).toBe('1/1');
  });

  test('a block text shows the block notice and no popup', async () => {
    const { page } = await openDrawing({ '/data/blocks.dxf': drawing('blocks') });
    await ready(page);
    await startEditing(page, 'No text that can be changed was found');
    await clickDrawing(page, 298, 316);
    await expect.poll(() => view(page).locator('.tiru-cad-toast').textContent()).toBe(
      'This text is inside a block; changing it would change every copy of the block, which is not supported yet',
    );
    expect(await view(page).getByRole('dialog').count()).toBe(0);
  });
});

describe('failures', () => {
  test.each([
    ['a DWG of 31 bytes that begins with AC10', '/data/short.dwg', new TextEncoder().encode('AC1032'.padEnd(31, '\0')), 'The file is damaged or holds data that is not supported yet'],
    ['an empty file', '/data/empty.dxf', new Uint8Array(0), 'Drawings up to 64 MB are supported for now'],
    ['a drawing with nothing to show', '/data/nothing.dxf', null, 'There are no 2D shapes to show'],
  ])('%s', async (_what, path, bytes, text) => {
    const { page } = await openDrawing({ [path]: bytes ?? drawing('empty') });
    await expect.poll(() => view(page).getByRole('alert').textContent(), { timeout: 60_000 }).toBe(`The CAD drawing could not be opened：${text}`);
  });
});
