import { readFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { BlendScene } from '../support/blend_scenes.ts';
import { quartersPng } from '../support/quarters_png.ts';
import { bounds, definitionFile, ghFile, guid, guidItem, objectChunk, paramChunk, textItem } from '../support/gh_files.ts';
import { buildModel } from '../support/rhino_files.ts';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { handOver, inspect, writeFakeFiles, type Files } from './model3d_page.ts';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

async function openFile(files: Files, view: string) {
  const opened = await harness.openPage('/', { storage: { 'velt.lang': 'en' } });
  await opened.page.locator('[data-tiru-topbar]').waitFor();
  await writeFakeFiles(opened.page, files);
  await handOver(opened.page, Object.keys(files)[0]!);
  await opened.page.locator(`[data-tiru-view="${view}"]`).waitFor();
  return opened;
}

function act(page: Page, action: Record<string, unknown>): Promise<string> {
  return page.evaluate((given) => window.__TIRU_ACTIVE_VIEWER__!()!.act(given as { action: string }).then(() => 'ok', (error: Error) => error.message), action);
}

// The share of the capture's pixels that differ from the paper background.
function drawnShare(page: Page): Promise<number> {
  return page.evaluate(async () => {
    const png = await window.__TIRU_ACTIVE_VIEWER__!()!.capture();
    const image = new Image();
    image.src = png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d')!;
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let drawn = 0;
    for (let i = 0; i < pixels.length; i += 4) if (Math.abs(pixels[i]! - 0xf3) + Math.abs(pixels[i + 1]! - 0xf2) + Math.abs(pixels[i + 2]! - 0xee) > 24) drawn++;
    return drawn / (pixels.length / 4);
  });
}

function texturedCube(): Uint8Array {
  const scene = new BlendScene();
  const image = scene.image('Paint', quartersPng(8, 8));
  const material = scene.material('Painted', [0.8, 0.8, 0.8], { image, link: true });
  scene.object({
    name: 'Cube',
    loc: [0, 0, 1],
    mesh: {
      positions: [[-1, -1, -1], [1, -1, -1], [1, 1, -1], [-1, 1, -1], [-1, -1, 1], [1, -1, 1], [1, 1, 1], [-1, 1, 1]],
      faces: [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]],
      uv: Array.from({ length: 6 }, () => [0, 0, 1, 0, 1, 1, 0, 1]).flat(),
      materials: [material],
    },
    modifiers: [{ struct: 'SubsurfModifierData' }],
  });
  return scene.bytes();
}

describe('the Blender view', () => {
  test('a textured cube shows with its information, answers the agent and captures a drawing', { timeout: 60_000 }, async () => {
    const { page, errors } = await openFile({ '/models/cube.blend': texturedCube() }, 'BlendView');
    const info = page.locator('.tiru-design-info');
    await expect(info.textContent({ timeout: 30_000 })).resolves.toBe('Size：2 × 2 × 2 m · Blender 3.4 · Modifiers not applied: Subsurf');
    expect(await inspect(page)).toMatchObject({ type: 'blend', version: '3.4', objects: 1, triangles: 12, posed: false, textures: 1, unsupportedModifiers: ['Subsurf'] });
    expect(await drawnShare(page)).toBeGreaterThan(0.02);
    expect(await act(page, { action: 'zoom', factor: 20 })).toBe('Zoom factor must be 0.1–10');
    for (const action of [{ action: 'zoom', factor: 2 }, { action: 'orbit', x: 0.3, y: 0.1 }, { action: 'pan', x: 5, y: 5 }, { action: 'fit' }]) {
      expect(await act(page, action)).toBe('ok');
    }
    expect(errors).toEqual([]);
  });

  // Files Blender 3.4 wrote (test/fixtures/blend).
  test.each([
    { file: 'scene_zstd.blend', described: { version: '3.4', objects: 12, posed: true, unsupportedModifiers: ['Subsurf'] } },
    { file: 'textured.blend', described: { version: '3.4', objects: 2, posed: false, textures: 1 } },
  ])('$file from Blender itself shows and captures a drawing', { timeout: 60_000 }, async ({ file, described }) => {
    const bytes = new Uint8Array(readFileSync(new URL(`../fixtures/blend/${file}`, import.meta.url)));
    const { page, errors } = await openFile({ [`/models/${file}`]: bytes }, 'BlendView');
    await page.locator('.tiru-design-info').waitFor({ timeout: 30_000 });
    expect(await inspect(page)).toMatchObject({ type: 'blend', ...described });
    // the scene's objects stand far apart: a small share of the picture, but not blank
    expect(await drawnShare(page)).toBeGreaterThan(0.005);
    expect(errors).toEqual([]);
  });

  test.each([
    { label: 'a damaged file', bytes: new TextEncoder().encode('BLENDER-v304 and nothing else'), text: 'The file is damaged or is not a Blender file' },
    { label: 'a scene without meshes', bytes: new BlendScene().bytes(), text: 'There are no meshes to show' },
  ])('$label shows its failure', { timeout: 60_000 }, async ({ bytes, text }) => {
    const { page } = await openFile({ '/models/broken.blend': bytes }, 'BlendView');
    await expect(page.locator('[data-tiru-view="BlendView"] [role="alert"]').textContent({ timeout: 30_000 })).resolves.toContain(text);
  });
});

describe('the Rhino view', () => {
  test('a model with a black layer, a line and a text dot shows with its size, unit and skipped note', { timeout: 60_000 }, async () => {
    const bytes = await buildModel((m) => {
      const black = m.layer('Black', [0, 0, 0]);
      m.doc.settings().modelUnitSystem = m.rhino.UnitSystem.Millimeters;
      m.doc.objects().add(m.triangle(2), m.attributes({ layer: black }));
      m.doc.objects().addLine([0, 0, 0], [2, 3, 4], m.attributes({ layer: black }));
      m.doc.objects().addTextDot('note', [0, 0, 0], m.attributes({ layer: black }));
    });
    const { page, errors } = await openFile({ '/models/part.3dm': bytes }, 'RhinoView');
    const info = page.locator('.tiru-design-info');
    await expect(info.textContent({ timeout: 30_000 })).resolves.toBe('Size：2 × 3 × 4 mm · 1 objects (text, dimensions, hatches and the like) are not shown');
    const description = await inspect(page);
    expect(description).toMatchObject({ type: '3dm', units: 'mm', objects: 2, skipped: 1 });
    (description.dimensions as number[]).forEach((extent, i) => expect(extent).toBeCloseTo([2, 3, 4][i]!, 5));
    expect(await drawnShare(page)).toBeGreaterThan(0.005);
    expect(errors).toEqual([]);
  });

  test('a truncated model shows the damaged-file text', { timeout: 60_000 }, async () => {
    const bytes = await buildModel((m) => m.doc.objects().add(m.triangle(), m.attributes()));
    const { page } = await openFile({ '/models/cut.3dm': bytes.subarray(0, 300) }, 'RhinoView');
    await expect(page.locator('[data-tiru-view="RhinoView"] [role="alert"]').textContent({ timeout: 30_000 })).resolves.toContain('The file is damaged or is not a Rhino model');
  });
});

describe('the Grasshopper view', () => {
  const definition = () =>
    ghFile(
      definitionFile(
        [
          objectChunk([guidItem('InstanceGuid', guid(1)), textItem('Name', 'Addition'), textItem('NickName', 'A')], [
            bounds([0, 0, 100, 40]),
            paramChunk('param_output', 11, [80, 5, 20, 10], [], 'R'),
          ]),
          objectChunk([guidItem('InstanceGuid', guid(3)), textItem('Name', 'Series'), textItem('NickName', 'S')], [
            bounds([200, 0, 100, 40]),
            paramChunk('param_input', 30, [200, 10, 20, 10], [11, 404], 'N'),
          ]),
          objectChunk([guidItem('InstanceGuid', guid(6)), textItem('NickName', 'Core'), guidItem('ID', guid(1), 0), guidItem('ID', guid(3), 1)], [], 'Group'),
        ],
        { thumbnail: quartersPng(8, 8) },
      ),
    );

  test('draws groups, then wires, then nodes; the wheel zoom stays within its limits; the thumbnail hides and returns', { timeout: 60_000 }, async () => {
    const { page, errors } = await openFile({ '/defs/demo.gh': definition() }, 'GhView');
    const svg = page.locator('.tiru-gh-svg');
    await svg.waitFor({ timeout: 30_000 });
    expect(await svg.locator('[data-gh-layer]').evaluateAll((layers) => layers.map((layer) => layer.getAttribute('data-gh-layer')))).toEqual(['groups', 'wires', 'nodes']);
    expect(await svg.locator('[data-gh-layer="nodes"] > g').evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-gh-kind')))).toEqual(['component', 'component']);
    expect(await svg.locator('[data-gh-layer="wires"] path').count()).toBe(1);
    await expect(page.locator('[data-tiru-view="GhView"] .tiru-design-note').textContent()).resolves.toContain('2 components · 1 wires');
    const scale = async () => Number(await svg.getAttribute('data-gh-scale'));
    const frame = page.locator('.tiru-gh-frame');
    await frame.hover();
    for (let i = 0; i < 20; i++) await page.mouse.wheel(0, -2000);
    await expect.poll(scale).toBe(20);
    for (let i = 0; i < 40; i++) await page.mouse.wheel(0, 2000);
    await expect.poll(scale).toBe(0.05);
    await page.getByRole('button', { name: 'Hide preview' }).click();
    await page.getByRole('button', { name: 'Preview saved by the author' }).click();
    await expect(page.locator('.tiru-gh-thumbnail img').isVisible()).resolves.toBe(true);
    expect(errors).toEqual([]);
  });

  test('the XML form shows the damaged-file text', { timeout: 60_000 }, async () => {
    const { page } = await openFile({ '/defs/demo.gh': new TextEncoder().encode('<?xml version="1.0"?><Archive/>') }, 'GhView');
    await expect(page.locator('[data-tiru-view="GhView"] [role="alert"]').textContent({ timeout: 30_000 })).resolves.toBe(
      'The Grasshopper file could not be opened：The file is damaged or is not a Grasshopper .gh file',
    );
  });
});

describe('SketchUp files', () => {
  const signature = new Uint8Array(64);
  signature.set([0xff, 0xfe, 0xff, 0x0e]);
  for (const [i, c] of [...'SketchUp Model'].entries()) signature[4 + i * 2] = c.charCodeAt(0);

  test.each([
    { label: 'with the SketchUp signature', bytes: signature },
    { label: 'of any other content', bytes: new TextEncoder().encode('not a model') },
  ])('a .skp file $label names itself and says this build cannot show it', { timeout: 60_000 }, async ({ bytes }) => {
    const { page } = await openFile({ '/models/house plan.skp': bytes }, 'SkpAutoView');
    const alert = page.locator('[data-tiru-view="SkpAutoView"] [role="alert"]');
    await expect(alert.textContent()).resolves.toBe('house plan.skpSketchUp models (.skp) cannot be shown in this build');
  });
});
