// Design files in the real program: a Blender file with its packed texture, a Rhino model, a Grasshopper
// definition, and a SketchUp file, which this build names and declines.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { BlendScene } from '../support/blend_scenes.ts';
import { bounds, definitionFile, ghFile, guid, guidItem, objectChunk, paramChunk, textItem } from '../support/gh_files.ts';
import { quartersPng } from '../support/quarters_png.ts';
import { buildModel } from '../support/rhino_files.ts';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

async function open(name: string, bytes: Uint8Array, selector: string): Promise<WebDriver> {
  program = await startProgram();
  const path = join(program.dirs.home, name);
  writeFileSync(path, bytes);
  const driver = program.driver;
  await dismissSplash(driver);
  await expect(program.launchAgain([path])).resolves.toBe(0);
  await driver.wait(until.elementLocated(By.css(selector)), 30_000, `${name} was not shown`);
  return driver;
}

const textOf = (driver: WebDriver, selector: string): Promise<string> =>
  driver.executeScript(`return document.querySelector(${JSON.stringify(selector)})?.textContent ?? '';`);

test('a zstd-compressed Blender file with a packed texture shows', async () => {
  const scene = new BlendScene({ layout: 'attributes', large: true });
  const image = scene.image('Paint', quartersPng(8, 8));
  const material = scene.material('Painted', [0.8, 0.8, 0.8], { image, link: true });
  scene.object({ name: 'Tri', mesh: { positions: [[0, 0, 0], [1, 0, 0], [0, 1, 0]], faces: [[0, 1, 2]], uv: [0, 0, 1, 0, 0, 1], materials: [material] } });
  const bytes = new Uint8Array(execFileSync('zstd', ['-q', '-c'], { input: scene.bytes() }));
  const driver = await open('scene.blend', bytes, '.tiru-design-info, [data-tiru-view="BlendView"] [role="alert"]');
  expect(await textOf(driver, '[data-tiru-view="BlendView"]')).toContain('Blender 4.5');
});

test('a file Blender 3.4 saved compressed, with a packed texture, shows without a failure', async () => {
  const bytes = new Uint8Array(readFileSync(new URL('../fixtures/blend/textured.blend', import.meta.url)));
  const driver = await open('textured.blend', bytes, '.tiru-design-info, [data-tiru-view="BlendView"] [role="alert"]');
  expect(await textOf(driver, '[data-tiru-view="BlendView"]')).toContain('Blender 3.4');
  expect(await textOf(driver, '[data-tiru-view="BlendView"] [role="alert"]')).toBe('');
});

test('a Rhino model converts in its worker and shows its size', async () => {
  const bytes = await buildModel((m) => {
    m.doc.settings().modelUnitSystem = m.rhino.UnitSystem.Meters;
    m.doc.objects().add(m.triangle(2), m.attributes());
    m.doc.objects().addLine([0, 0, 0], [2, 3, 4], m.attributes());
  });
  const driver = await open('part.3dm', bytes, '.tiru-design-info, [data-tiru-view="RhinoView"] [role="alert"]');
  expect(await textOf(driver, '[data-tiru-view="RhinoView"]')).toContain('2 × 3 × 4 m');
});

test('a Grasshopper definition draws its nodes and wire', async () => {
  const bytes = ghFile(
    definitionFile([
      objectChunk([guidItem('InstanceGuid', guid(1)), textItem('NickName', 'A')], [bounds([0, 0, 100, 40]), paramChunk('param_output', 11, [80, 5, 20, 10])]),
      objectChunk([guidItem('InstanceGuid', guid(3)), textItem('NickName', 'B')], [bounds([200, 0, 100, 40]), paramChunk('param_input', 30, [200, 10, 20, 10], [11])]),
    ]),
  );
  const driver = await open('graph.gh', bytes, '.tiru-gh-svg');
  expect(await driver.executeScript('return document.querySelectorAll(\'[data-gh-layer="wires"] path\').length;')).toBe(1);
});

test('a SketchUp file is named and declined, and the program stays responsive', async () => {
  const driver = await open('house.skp', new TextEncoder().encode('not readable here'), '[data-tiru-view="SkpAutoView"] [role="alert"]');
  expect(await textOf(driver, '[data-tiru-view="SkpAutoView"] [role="alert"]')).toContain('house.skp');
  await expect(program!.launchAgain([join(program!.dirs.home, 'house.skp')])).resolves.toBe(0);
  expect(await driver.executeScript('return 1 + 1;')).toBe(2);
});
