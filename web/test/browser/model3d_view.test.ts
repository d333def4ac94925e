import { readFileSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { quartersPng } from '../support/quarters_png';
import { cubeObj, cubePly, cubeStl, cubeTriangles, trianglesGlb } from '../support/model3d_files';
import { argsOfCalls } from './fake_bridge_page';
import { startBrowserHarness, type BrowserHarness } from './browser_harness.ts';
import { failure, inspect, openModel as openModelPage, readout, type Files, type OpenOptions } from './model3d_page';

let harness: BrowserHarness;

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

const openModel = (files: Files, options?: OpenOptions) => openModelPage(harness, files, options);

function act(page: Page, action: Record<string, unknown>): Promise<string> {
  return page.evaluate((given) => window.__TIRU_ACTIVE_VIEWER__!()!.act(given as { action: string }).then(() => 'ok', (error: Error) => error.message), action);
}

const text = (value: string) => new TextEncoder().encode(value);

describe('each classic format shows its triangles and size', () => {
  test.each<[string, Files]>([
    ['GLB', { '/data/cube.glb': trianglesGlb(cubeTriangles(10)) }],
    ['binary STL', { '/data/cube.stl': cubeStl(10, 'binary') }],
    ['ASCII STL', { '/data/cube.stl': cubeStl(10, 'ascii') }],
    ['PLY', { '/data/cube.ply': cubePly(10) }],
    [
      'OBJ with a material library and its texture',
      {
        '/data/cube.obj': text(cubeObj(10, 'my mats.mtl')),
        '/data/my mats.mtl': text('newmtl wood\nKd 1 1 1\nmap_Kd -s 1 1 1 wood.png\n'),
        '/data/wood.png': quartersPng(4, 4),
      },
    ],
  ])('%s', { timeout: 60_000 }, async (_name, files) => {
    const { page, errors } = await openModel(files);
    await expect(readout(page).textContent({ timeout: 30_000 })).resolves.toContain('Size：10 × 10 × 10');
    await expect(readout(page).textContent()).resolves.toContain('The file names no unit');
    const description = await inspect(page);
    expect(description).toMatchObject({ type: 'model3d', unit: null, triangles: 12 });
    for (const extent of Object.values(description.size as object)) expect(extent).toBeCloseTo(10, 6);
    expect(errors).toEqual([]);
  });

  test('the OBJ companions are read from beside it, the whole library name first', { timeout: 60_000 }, async () => {
    const { page } = await openModel({
      '/data/cube.obj': text(cubeObj(10, 'my mats.mtl')),
      '/data/my mats.mtl': text('newmtl wood\nmap_Kd -s 1 1 1 wood.png\n'),
      '/data/wood.png': quartersPng(4, 4),
    });
    await readout(page).waitFor({ timeout: 30_000 });
    const reads = (await argsOfCalls(page, 'read_file_bytes')).map((args) => (args as { path: string }).path);
    expect(reads).toEqual(['/data/cube.obj', '/data/my mats.mtl', '/data/wood.png', '/data/my', '/data/mats.mtl']);
  });
});

// The Draco decoder is the asm.js build (the library loads it by a script tag): slow on a busy machine.
test('a Draco-compressed glTF and its buffer load without reaching the network', { timeout: 240_000 }, async () => {
  const folder = '/usr/share/assimp/models/glTF2/draco/';
  const { page, errors } = await openModel({
    '/data/engine.gltf': readFileSync(`${folder}2CylinderEngine.gltf`),
    '/data/2CylinderEngine.bin': readFileSync(`${folder}2CylinderEngine.bin`),
  });
  await readout(page).waitFor({ timeout: 200_000 });
  expect((await inspect(page)).triangles).toBeGreaterThan(1000);
  expect(harness.refusedRequests).toEqual([]);
  expect(errors).toEqual([]);
});

test('camera acts: zoom 20 is refused with the text, the others answer', { timeout: 60_000 }, async () => {
  const { page } = await openModel({ '/data/cube.glb': trianglesGlb(cubeTriangles(10)) });
  await readout(page).waitFor({ timeout: 30_000 });
  expect(await act(page, { action: 'zoom', factor: 20 })).toBe('Zoom factor must be 0.1–10');
  expect(await act(page, { action: 'zoom' })).toBe('Zoom factor must be 0.1–10');
  for (const action of [{ action: 'zoom', factor: 2 }, { action: 'orbit', x: 0.3, y: 0.1 }, { action: 'pan', x: 5, y: 5 }, { action: 'fit' }]) {
    expect(await act(page, action)).toBe('ok');
  }
  const png = await page.evaluate(() => window.__TIRU_ACTIVE_VIEWER__!()!.capture());
  expect(png).toMatch(/^data:image\/png;base64,/);
});

// Projects a world point to the page through the described camera (perspective, 45 degrees).
async function screenPoint(page: Page, point: [number, number, number]): Promise<{ x: number; y: number }> {
  const { camera } = (await inspect(page)) as { camera: { eye: number[]; center: number[]; up: number[] } };
  const box = (await page.locator('[data-tiru-view="Model3DView"] canvas').boundingBox())!;
  const sub = (a: number[], b: number[]) => a.map((v, i) => v - b[i]!);
  const dot = (a: number[], b: number[]) => a.reduce((s, v, i) => s + v * b[i]!, 0);
  const cross = (a: number[], b: number[]) => [a[1]! * b[2]! - a[2]! * b[1]!, a[2]! * b[0]! - a[0]! * b[2]!, a[0]! * b[1]! - a[1]! * b[0]!];
  const unit = (a: number[]) => a.map((v) => v / Math.hypot(...a));
  const forward = unit(sub(camera.center, camera.eye));
  const right = unit(cross(forward, camera.up));
  const up = cross(right, forward);
  const v = sub(point, camera.eye);
  const depth = dot(v, forward) * Math.tan(Math.PI / 8);
  return {
    x: box.x + ((dot(v, right) / (depth * (box.width / box.height)) + 1) / 2) * box.width,
    y: box.y + ((1 - dot(v, up) / depth) / 2) * box.height,
  };
}

test('two picks on the front face of a known cube measure the distance between them', { timeout: 60_000 }, async () => {
  const { page } = await openModel({ '/data/cube.glb': trianglesGlb(cubeTriangles(10)) });
  await readout(page).waitFor({ timeout: 30_000 });
  await page.getByRole('button', { name: 'Measure' }).click();
  await expect(readout(page).textContent()).resolves.toContain('Click the first point on the model');
  for (const point of [[1, 5, 10], [9, 5, 10]] as [number, number, number][]) {
    const at = await screenPoint(page, point);
    await page.mouse.click(at.x, at.y);
  }
  const shown = (await readout(page).textContent()) ?? '';
  const distance = Number(/Distance：([\d.]+)/.exec(shown)?.[1]);
  expect(distance).toBeGreaterThan(7.8);
  expect(distance).toBeLessThan(8.2);
  await page.keyboard.press('Escape');
  await expect(readout(page).textContent()).resolves.toContain('Size：10 × 10 × 10');
});

describe('damaged files show a failure text and never hang', () => {
  const glb = trianglesGlb(cubeTriangles(10));
  const gltfWithoutBuffer = JSON.stringify({
    asset: { version: '2.0' },
    scenes: [{ nodes: [0] }],
    nodes: [{ mesh: 0 }],
    meshes: [{ primitives: [{ attributes: { POSITION: 0 } }] }],
    accessors: [{ bufferView: 0, componentType: 5126, type: 'VEC3', count: 3 }],
    bufferViews: [{ buffer: 0, byteLength: 36 }],
    buffers: [{ byteLength: 36, uri: 'missing.bin' }],
  });
  test.each<[string, Files]>([
    ['a truncated GLB', { '/data/cut.glb': glb.subarray(0, 60) }],
    ['a glTF whose buffer is missing', { '/data/lost.gltf': text(gltfWithoutBuffer) }],
    ['an STL of NaN vertices', { '/data/nan.stl': text('solid x\nfacet normal 0 0 0\nouter loop\nvertex NaN NaN NaN\nvertex NaN 0 0\nvertex 0 NaN 0\nendloop\nendfacet\nendsolid x\n') }],
  ])('%s', { timeout: 60_000 }, async (_name, files) => {
    const { page } = await openModel(files);
    await expect(failure(page).or(readout(page)).first().textContent({ timeout: 30_000 })).resolves.toBeTruthy();
    if (await failure(page).count()) await expect(failure(page).textContent()).resolves.toMatch(/^The 3D model could not be opened：/);
  });

  // The model library refuses models without faces in English; the view says it in its own words.
  test.each<[string, number]>([
    ['points', 0],
    ['lines', 1],
  ])('a GLB of %s only fails with the translated text', { timeout: 60_000 }, async (_name, mode) => {
    const { page } = await openModel({ '/data/edges.glb': trianglesGlb(cubeTriangles(10), 0, mode) });
    await expect(failure(page).textContent({ timeout: 30_000 })).resolves.toBe(
      'The 3D model could not be opened：The file is damaged or holds model data that is not supported',
    );
  });

  // Broken glTF files of assimp-testmodels that make the model library throw part-way.
  const assimpGltf = (folder: string, ...names: string[]): Files =>
    Object.fromEntries(names.map((name) => [`/data/${name}`, readFileSync(`/usr/share/assimp/models/glTF2/${folder}/${name}`)]));
  test.each<[string, Files]>([
    ['short vertex arrays', assimpGltf('IncorrectVertexArrays', 'Cube.gltf', 'Cube.bin')],
    ['indices out of range', assimpGltf('IndexOutOfRange', 'IndexOutOfRange.gltf', 'IndexOutOfRange.bin')],
    ['every index out of range', assimpGltf('IndexOutOfRange', 'AllIndicesOutOfRange.gltf', 'AllIndicesOutOfRange.bin')],
    ['nodes that hold themselves', assimpGltf('RecursiveNodes', 'RecursiveNodes.gltf')],
    ['no scene', assimpGltf('TestNoRootNode', 'NoScene.gltf')],
    ['a scene without nodes', assimpGltf('TestNoRootNode', 'SceneWithoutNodes.gltf')],
  ])('a glTF with %s ends shown or failed', { timeout: 60_000 }, async (_name, files) => {
    const { page } = await openModel(files);
    await expect(failure(page).or(readout(page)).first().textContent({ timeout: 30_000 })).resolves.toBeTruthy();
    if (await failure(page).count()) await expect(failure(page).textContent()).resolves.toMatch(/^The 3D model could not be opened：/);
  });

  test('an mtllib naming a folder is skipped and the model still shows', { timeout: 60_000 }, async () => {
    const { page } = await openModel({ '/data/cube.obj': text(cubeObj(10, 'textures')), '/data/textures/a.png': quartersPng(2, 2) });
    await expect(readout(page).textContent({ timeout: 30_000 })).resolves.toContain('Size：10 × 10 × 10');
  });
});

describe('STEP files', () => {
  test('cancelling the conversion shows the cancelled text, stops the job and reports nothing', { timeout: 60_000 }, async () => {
    const { page } = await openModel(
      { '/data/part.step': text('ISO-10303-21;\nEND-ISO-10303-21;\n') },
      {
        setup: [
          (bridge) => {
            bridge.override('step_native_available', () => true);
            bridge.override('step_convert', () => new Promise(() => {}));
          },
        ],
      },
    );
    const panel = page.locator('[data-step-progress]');
    await expect(panel.textContent({ timeout: 30_000 })).resolves.toContain('Reading STEP model…');
    await page.getByRole('button', { name: 'Cancel' }).click();
    await page.getByText('Opening this file was cancelled.').waitFor();
    expect(await argsOfCalls(page, 'step_cancel')).toEqual([{ job: 1 }]);
    await expect(failure(page).count()).resolves.toBe(0);
  });

  test.each([
    [80_000_000, 'fallback'],
    [200_000_000, 'The converter stopped part-way, most likely for lack of memory: this file needs about 2 GB. Close other programs and try again'],
  ])('a converter crash on %s bytes', { timeout: 90_000 }, async (size, outcome) => {
    const { page } = await openModel({ '/data/part.step': text('not a step file') }, { setup: [
      (bridge) => {
        bridge.override('step_native_available', () => true);
        bridge.override('step_convert', () => Promise.reject('stepNativeCrashed'));
        // The size the test asks for, as stat_files would report it.
        const bytes = Number(localStorage.getItem('test.stepSize'));
        bridge.override('stat_files', () => [{ path: '/data/part.step', name: 'part.step', size: bytes, mtime: 0 }]);
      },
    ], storage: { 'test.stepSize': String(size) } });
    const shown = await failure(page).textContent({ timeout: 60_000 });
    if (outcome === 'fallback') expect(shown).toBe('The 3D model could not be opened：This STEP file could not be read');
    else expect(shown).toBe(`The 3D model could not be opened：${outcome}`);
  });
});

test('leaving a model while its reader works ends the reader’s worker', { timeout: 90_000 }, async () => {
  const { page } = await openModel({ '/data/screw.step': readFileSync('/usr/share/opencascade/data/step/screw.step'), '/data/notes.txt': text('notes') });
  await expect.poll(() => page.workers().length, { timeout: 30_000 }).toBeGreaterThan(0);
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/data/notes.txt']));
  await expect.poll(() => page.workers().length, { timeout: 30_000 }).toBe(0);
});
