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

async function openDrawing(files: Files, beforePage?: () => void) {
  const opened = await harness.openPage('/', { storage: { 'velt.lang': 'en' }, beforePage });
  const { page } = opened;
  await page.locator('[data-tiru-topbar]').waitFor();
  await writeFakeFiles(page, files);
  await handOver(page, Object.keys(files)[0]!);
  await view(page).waitFor();
  return opened;
}

// Runs in the page: counts the WebGL draw calls after each clear of the canvas.
function countDrawPasses(): void {
  const passes: number[] = [];
  (window as unknown as { __drawPasses: number[] }).__drawPasses = passes;
  const gl = WebGL2RenderingContext.prototype as unknown as Record<string, (...args: unknown[]) => unknown>;
  for (const name of ['clear', 'drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced']) {
    const original = gl[name]!;
    gl[name] = function (this: unknown, ...args: unknown[]) {
      if (name === 'clear') passes.push(0);
      else if (passes.length) passes[passes.length - 1]! += 1;
      return original.apply(this, args);
    };
  }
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

  // Each draw of the whole scene is seconds of GPU work on a large drawing; the viewer's load
  // asks for several in one task, and only one may reach the GPU.
  test('a loaded drawing is drawn once', async () => {
    const { page } = await openDrawing({ '/data/frames.dxf': drawing('frames') }, countDrawPasses);
    await ready(page);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    const passes = await page.evaluate(() => (window as unknown as { __drawPasses: number[] }).__drawPasses);
    expect(passes.filter((draws) => draws > 0)).toHaveLength(1);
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

  test('an R2000 drawing in ANSI_936 shows, lists and measures its Chinese text', async () => {
    const { page } = await openDrawing({ '/data/gbk.dxf': drawing('gbk_r2000') });
    await ready(page);
    // the viewer's font has every character of the text (文 shares its glyph with a radical)
    expect(await view(page).locator('.tiru-cad-foot').textContent()).toBe(
      '2D preview · special objects, external references and line types may look different from CAD software',
    );
    await startEditing(page);
    await editBar(page).getByRole('searchbox').fill('中文');
    await editBar(page).getByRole('searchbox').press('Enter');
    await expect.poll(() => editBar(page).locator('.tiru-cad-editbar-count').textContent()).toBe('1/1');
  });

  test('a hidden layer stays hidden after an edit reloads the drawing, and out of the PDF', async () => {
    const { page } = await openDrawing({ '/data/legend.dxf': drawing('legend') });
    await ready(page);
    await view(page).getByRole('button', { name: /^Layers · / }).click();
    await view(page).getByRole('checkbox', { name: 'Notes' }).uncheck();
    await startEditing(page);
    await editBar(page).getByRole('searchbox').fill('L59');
    await editBar(page).getByRole('searchbox').press('Enter');
    await expect.poll(() => editBar(page).locator('.tiru-cad-editbar-count').textContent()).toBe('1/1');
    const canvas = (await view(page).locator('canvas').boundingBox())!;
    await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
    await view(page).getByRole('dialog').locator('textarea').fill('L59 CHANGED');
    await view(page).getByRole('dialog').locator('textarea').press('Enter');
    await expect.poll(() => editBar(page).getByRole('button', { name: /^1 changed · Not saved$/ }).count()).toBe(1);
    await expect.poll(() => editStatus(page), { timeout: 60_000 }).toBe('Click text in the drawing to change it');
    await view(page).getByRole('button', { name: /^Layers · / }).click();
    await expect(view(page).getByRole('checkbox', { name: 'Notes' }).isChecked()).resolves.toBe(false);
    await page.evaluate(() => {
      window.__TIRU_FAKE_BRIDGE__!.core.saveDialogAnswer = '/data/legend.pdf';
    });
    await view(page).getByRole('button', { name: 'Export PDF' }).click();
    await view(page).getByRole('button', { name: 'Export…' }).click();
    await expect.poll(() => view(page).locator('.tiru-cad-toast').textContent(), { timeout: 60_000 }).toMatch(/^PDF exported/);
    const text = pdfText(await fakeFile(page, '/data/legend.pdf'));
    // pdftotext runs the legend's column together; the changed text is there once.
    expect(text).toContain('CHANGED');
    expect(text).not.toContain('SHEET');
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

/** The drawing behind comment lines (group 999) making it exactly `size` bytes. */
function paddedTo(dxf: Uint8Array, size: number): Buffer {
  const line = `999\n${'x'.repeat(1000)}\n`;
  const room = size - dxf.length;
  const whole = Math.floor((room - 5) / line.length);
  const last = `999\n${'x'.repeat(room - whole * line.length - 5)}\n`;
  const padded = Buffer.concat([Buffer.from(line.repeat(whole) + last), dxf]);
  expect(padded.length).toBe(size);
  return padded;
}

// A big drawing comes from here instead of through the fake's in-memory files.
const serveFrom = (page: Page, path: string, bytes: Buffer) =>
  page.route(`**/__fake_asset/${encodeURIComponent(path)}**`, (route) => route.fulfill({ status: 200, body: bytes }));

// LibreDWG writes no DWG, and no DWG ships in Debian: the convert worker is replaced by a
// stand-in answering a known DXF, so the view's own DWG handling is what runs.
test('a DWG shows like a DXF, and its edit button gives the reason texts cannot be edited', async () => {
  const { page } = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
  await page.locator('[data-tiru-topbar]').waitFor();
  const dxf = Buffer.from(drawing('frames')).toString('base64');
  await page.route('**/assets/dwg_convert_worker-*.js', (route) =>
    route.fulfill({
      contentType: 'text/javascript',
      body: `self.onmessage = () => { const bytes = Uint8Array.from(atob('${dxf}'), (c) => c.charCodeAt(0)).buffer; self.postMessage({ bytes }, [bytes]); };`,
    }),
  );
  await writeFakeFiles(page, { '/data/plan.dwg': new TextEncoder().encode('AC1015'.padEnd(64, '\0')) });
  await handOver(page, '/data/plan.dwg');
  await ready(page);
  expect(((await inspect(page)).layers as { name: string }[]).map((l) => l.name)).toContain('Notes');
  await view(page).getByRole('button', { name: 'Edit text' }).click();
  await expect.poll(() => editBar(page).textContent()).toContain(
    'Texts of DWG drawings cannot be edited: nothing in this build writes DWG in its own format and version. Export a PDF, or save the drawing as DXF in a CAD program and edit that.',
  );
  expect(await view(page).getByRole('dialog').count()).toBe(0);
});

describe('the 64 MiB limit', { timeout: 240_000 }, () => {
  test.each([
    ['a drawing of exactly 64 MiB opens', 64 * 1024 * 1024, null],
    ['one byte more fails', 64 * 1024 * 1024 + 1, 'The CAD drawing could not be opened：Drawings up to 64 MB are supported for now'],
  ])('%s', async (_what, size, failure) => {
    const { page } = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
    await page.locator('[data-tiru-topbar]').waitFor();
    await serveFrom(page, '/data/big.dxf', paddedTo(drawing('frames'), size));
    await writeFakeFiles(page, { '/data/big.dxf': new TextEncoder().encode('placeholder') });
    await handOver(page, '/data/big.dxf');
    if (failure) await expect.poll(() => view(page).getByRole('alert').textContent(), { timeout: 120_000 }).toBe(failure);
    else {
      await view(page).getByRole('button', { name: 'Show whole drawing' }).waitFor({ timeout: 200_000 });
      expect(((await inspect(page)).layers as { name: string }[]).map((l) => l.name)).toContain('Notes');
    }
  });
});

describe('failures', () => {
  test.each([
    ['a DWG of 31 bytes that begins with AC10', '/data/short.dwg', () => new TextEncoder().encode('AC1032'.padEnd(31, '\0')), 'The file is damaged or holds data that is not supported yet'],
    ['an empty file', '/data/empty.dxf', () => new Uint8Array(0), 'Drawings up to 64 MB are supported for now'],
    ['a drawing with nothing to show', '/data/nothing.dxf', () => drawing('empty'), 'There are no 2D shapes to show'],
    ['a DXF cut off part way', '/data/cut.dxf', () => drawing('frames').subarray(0, 9000), 'The file is damaged or holds data that is not supported yet'],
  ])('%s', async (_what, path, bytes, text) => {
    const { page } = await openDrawing({ [path]: bytes() });
    await expect.poll(() => view(page).getByRole('alert').textContent(), { timeout: 60_000 }).toBe(`The CAD drawing could not be opened：${text}`);
  });

  // The load limit is two minutes: the page's clock is moved on instead of waited out.
  test('a drawing whose inserts explode ends in the timeout text, its workers ended and the page responsive', { timeout: 180_000 }, async () => {
    const { page } = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
    await page.locator('[data-tiru-topbar]').waitFor();
    await page.clock.install();
    await writeFakeFiles(page, { '/data/exploding.dxf': drawing('exploding') });
    await handOver(page, '/data/exploding.dxf');
    await view(page).waitFor();
    await expect.poll(() => page.workers().length, { timeout: 60_000 }).toBeGreaterThan(0);
    await page.clock.fastForward('02:01');
    await expect.poll(() => view(page).getByRole('alert').textContent(), { timeout: 60_000 }).toBe(
      'The CAD drawing could not be opened：Processing the drawing took too long; loading stopped',
    );
    await expect.poll(() => page.workers().length, { timeout: 30_000 }).toBe(0);
    await expect(page.evaluate(() => 1 + 1)).resolves.toBe(2);
  });
});
