// 3D models in the real program: a STEP file through the native converter with its phases, a
// Draco-compressed glTF without the network, a 120 MB STL on the large road, the agent's capture
// of a model, and STEP through the page's own reader when no converter is beside the program.
import { closeSync, copyFileSync, mkdirSync, openSync, writeFileSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { By, until, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { cubeStl } from '../support/model3d_files.ts';
import { binaryStlChunks } from '../support/model_files.ts';
import { agentDataFolder, waitFor } from './agent_data.ts';
import { commandValue, dismissSplash } from './page.ts';
import { startProgram, type ProgramDirs, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

const VIEW = '[data-tiru-view="Model3DView"]';
const READOUT = `${VIEW} [data-model3d-readout]`;
const FAILURE = `${VIEW} [role="alert"]`;
const STEP_PHASES = ['Reading STEP file…', 'Reading geometry and assembly structure…', 'Building meshes…', 'Preparing the model…'];

const textOf = (driver: WebDriver, selector: string): Promise<string> =>
  driver.executeScript(`return document.querySelector(${JSON.stringify(selector)})?.textContent ?? '';`);

async function start(prepare?: (dirs: ProgramDirs) => void): Promise<WebDriver> {
  program = await startProgram(undefined, undefined, prepare);
  // a start on a busy machine may take longer than the splash helper waits
  await program.driver.wait(until.elementLocated(By.css('[data-tiru-topbar]')), 90_000);
  await dismissSplash(program.driver);
  return program.driver;
}

// Hands the file to the running program and waits until the model shows or fails.
async function open(path: string, timeoutMs = 120_000): Promise<string> {
  const { driver } = program!;
  await expect(program!.launchAgain([path])).resolves.toBe(0);
  await driver.wait(until.elementLocated(By.css(`${READOUT}, ${FAILURE}`)), timeoutMs, `${path} was neither shown nor refused`);
  const failure = await textOf(driver, FAILURE);
  if (failure) throw new Error(`the model failed: ${failure}`);
  return textOf(driver, READOUT);
}

// Records every STEP phase text the view shows, in order, from before the file is opened.
function recordPhases(driver: WebDriver): Promise<unknown> {
  return driver.executeScript(`
    const phases = ${JSON.stringify(STEP_PHASES)};
    window.__seenPhases = [];
    const look = () => {
      const shown = document.querySelector('[data-step-progress] div')?.textContent ?? '';
      const phase = phases.find((text) => shown.startsWith(text));
      if (phase && window.__seenPhases.at(-1) !== phase) window.__seenPhases.push(phase);
    };
    new MutationObserver(look).observe(document.body, { subtree: true, childList: true, characterData: true });`);
}

test('a STEP file shows the converter’s phases, then its size in millimetres', { timeout: 300_000 }, async () => {
  const driver = await start();
  const path = join(program!.dirs.home, 'screw.step');
  copyFileSync('/usr/share/opencascade/data/step/screw.step', path);
  await recordPhases(driver);
  const readout = await open(path);
  expect(readout).toMatch(/Size：[\d.]+ × [\d.]+ × [\d.]+ mm/);
  const seen = await driver.executeScript<string[]>('return window.__seenPhases;');
  expect(seen.length).toBeGreaterThan(0);
  // whatever was caught of them came in the converter's order
  expect(seen).toEqual(STEP_PHASES.filter((phase) => seen.includes(phase)));
});

test('with no converter beside the program, a STEP file is read by the page', { timeout: 300_000 }, async () => {
  const driver = await start((dirs) => {
    const empty = join(dirs.root, 'no-converter');
    mkdirSync(empty);
    dirs.env.TIRU_E2E_STEP_CONVERTER_DIR = empty;
  });
  await expect(commandValue(driver, 'step_native_available')).resolves.toBe(false);
  const path = join(program!.dirs.home, 'screw.step');
  copyFileSync('/usr/share/opencascade/data/step/screw.step', path);
  await recordPhases(driver);
  await expect(open(path)).resolves.toMatch(/Size：[\d.]+ × [\d.]+ × [\d.]+ mm/);
  expect(await driver.executeScript('return window.__seenPhases;')).toEqual([]);
});

test('a Draco-compressed glTF shows with nothing fetched from outside the program', { timeout: 300_000 }, async () => {
  const driver = await start();
  const folder = join(program!.dirs.home, 'engine');
  mkdirSync(folder);
  for (const name of ['2CylinderEngine.gltf', '2CylinderEngine.bin']) copyFileSync(`/usr/share/assimp/models/glTF2/draco/${name}`, join(folder, name));
  await expect(open(join(folder, '2CylinderEngine.gltf'), 240_000)).resolves.toContain('Size：');
  const outside = await driver.executeScript<string[]>(`
    return performance.getEntriesByType('resource').map((entry) => entry.name)
      .filter((name) => /^(https?|wss?):/.test(name) && !['127.0.0.1', 'localhost'].includes(new URL(name).hostname));`);
  expect(outside).toEqual([]);
});

test('a 120 MB STL takes the large road', { timeout: 600_000 }, async () => {
  const driver = await start();
  const path = join(program!.dirs.home, 'large.stl');
  const file = openSync(path, 'w');
  try {
    for (const chunk of binaryStlChunks(2_400_000)) writeSync(file, chunk);
  } finally {
    closeSync(file);
  }
  await expect(open(path, 480_000)).resolves.toContain('Size：');
  expect(await driver.findElements(By.css(`${VIEW} [data-model3d-large]`))).toHaveLength(1);
});

test('the agent’s screenshot of a model is the rendered model, not a blank canvas', { timeout: 300_000 }, async () => {
  const driver = await start();
  const path = join(program!.dirs.home, 'cube.stl');
  writeFileSync(path, cubeStl(10, 'binary'));
  await open(path);
  const data = agentDataFolder(() => program!);
  data.write('shot-request.json', JSON.stringify({ at: new Date().toISOString(), scope: 'full' }));
  const shot = await waitFor('the screenshot', () => data.read('shot-latest.txt'), 30_000);
  // The share of pixels that differ clearly from the corner, which is background.
  const covered = await driver.executeAsyncScript<number>(
    `const done = arguments[arguments.length - 1];
     const image = new Image();
     image.onload = () => {
       const canvas = document.createElement('canvas');
       canvas.width = image.naturalWidth;
       canvas.height = image.naturalHeight;
       const context = canvas.getContext('2d');
       context.drawImage(image, 0, 0);
       const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
       let differing = 0;
       for (let i = 0; i < pixels.length; i += 4) {
         const distance = Math.abs(pixels[i] - pixels[0]) + Math.abs(pixels[i + 1] - pixels[1]) + Math.abs(pixels[i + 2] - pixels[2]);
         if (distance > 48) differing++;
       }
       done(differing / (pixels.length / 4));
     };
     image.onerror = () => done(-1);
     image.src = arguments[0];`,
    shot,
  );
  expect(covered).toBeGreaterThan(0.02);
});
