import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, expect, test } from 'vitest';
import { deck, effectsDeck } from '../support/pptx_files.ts';
import { openDrawnDeck } from './office_editing.ts';
import { startProgram, type RunningProgram } from './program.ts';

// What only WebKitGTK shows of a drawn deck: faces from the user's font pack, and the shape
// effects drawn with its CSS and SVG filters.

let program: RunningProgram | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
});

// Narrow letters, which a monospaced face draws far wider than any proportional one.
const SAMPLE = 'Narrow iiiiiiii llllllll';
const PACK_FAMILY = 'Tiru Pack Probe';

test('a font of the pack in the data folder is loaded and a deck asking for its family is drawn in it', async () => {
  program = await startProgram(undefined, undefined, (dirs) => {
    const folder = join(dirs.tiruHome, 'pptx-fonts');
    mkdirSync(folder, { recursive: true });
    copyFileSync('/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf', join(folder, 'PackProbe.ttf'));
    const manifest = { version: 1, licenseAcknowledged: true, fonts: [{ family: PACK_FAMILY, file: 'PackProbe.ttf' }] };
    writeFileSync(join(folder, 'manifest.json'), JSON.stringify(manifest));
  });
  const path = join(program.dirs.home, 'pack.pptx');
  writeFileSync(path, await deck((slide) => slide.addText(SAMPLE, { x: 0.5, y: 0.5, w: 9, h: 1, fontFace: PACK_FAMILY })));
  await openDrawnDeck(program, path);
  // The drawn run's width, and the same run's width in the pack's face alone and in a family nobody has.
  const widths = () =>
    program!.driver.executeScript<{ drawn: number; inPack: number; inNone: number } | null>(
      `const span = [...document.querySelectorAll('.tiru-pptx-host .text-wrapper span')].find((element) => element.textContent === arguments[0]);
       if (!span) return null;
       const widthIn = (family) => {
         const probe = span.cloneNode(true);
         probe.style.fontFamily = family;
         span.after(probe);
         const width = probe.getBoundingClientRect().width;
         probe.remove();
         return width;
       };
       return { drawn: span.getBoundingClientRect().width, inPack: widthIn('"' + arguments[1] + '"'), inNone: widthIn('"Nowhere Sans Probe"') };`,
      SAMPLE,
      PACK_FAMILY,
    );
  await program.driver.wait(async () => {
    const seen = await widths();
    return seen !== null && Math.abs(seen.drawn - seen.inPack) < 0.5;
  }, 15_000, 'the run is not drawn in the pack face');
  const seen = (await widths())!;
  // Without the pack's face both probes would fall back to the same font.
  expect(seen.inPack).toBeGreaterThan(1.2 * seen.inNone);
  const audit = await program.driver.wait(
    () => program!.driver.executeScript<string | null>(`return document.querySelector('.tiru-pptx-host')?.getAttribute('data-tiru-pptx-font-audit') ?? null;`),
    15_000,
    'no font audit',
  );
  const record = JSON.parse(audit!) as { available: string[]; missing: string[] };
  expect(record.available).toContain(PACK_FAMILY);
  expect(record.missing).not.toContain(PACK_FAMILY);
});

interface DrawnEffects {
  markers: string[][];
  filters: string[];
  reflectionLayers: number;
  // The drawn boxes of the shadowed shape and its twin, in CSS pixels of the window.
  shadowed: { left: number; top: number; right: number; bottom: number };
  twin: { left: number; top: number; right: number; bottom: number };
}

test('a deck with shadows, glow, soft edges and a reflection carries the effect markers, and the shadow darkens the page beside its shape', async () => {
  program = await startProgram();
  const path = join(program.dirs.home, 'effects.pptx');
  writeFileSync(path, await effectsDeck());
  await openDrawnDeck(program, path);
  const { driver } = program;
  const seen = await driver.executeScript<DrawnEffects>(
    `const boxes = [...document.querySelectorAll('.tiru-pptx-host .slide-wrapper > .shape-wrapper')];
     boxes[0].scrollIntoView({ block: 'center' });
     const names = ['data-pptx-outer-shadow', 'data-pptx-glow', 'data-pptx-soft-edge', 'data-pptx-inner-shadow', 'data-pptx-reflection'];
     const place = (box) => { const r = box.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
     return {
       markers: boxes.map((box) => names.filter((name) => box.hasAttribute(name))),
       filters: [...document.querySelectorAll('.tiru-pptx-host [data-pptx-effect-defs] > filter')].map((filter) => filter.id.replace(/-\\d+$/, '')),
       reflectionLayers: document.querySelectorAll('.tiru-pptx-host .slide-wrapper > [data-pptx-reflection-layer]').length,
       shadowed: place(boxes[0]),
       twin: place(boxes[1]),
     };`,
  );
  expect(seen.markers).toEqual([['data-pptx-outer-shadow'], [], ['data-pptx-glow'], ['data-pptx-soft-edge'], ['data-pptx-inner-shadow'], ['data-pptx-reflection']]);
  expect(seen.filters).toEqual(['pptx-soft-edge', 'pptx-inner-shadow']);
  expect(seen.reflectionLayers).toBe(1);

  // The same spot just past the bottom right corner of each shape, in the window's screenshot.
  const spot = (box: DrawnEffects['shadowed']) => [Math.round(box.right + 2), Math.round(box.bottom + 2)];
  const screenshot = `data:image/png;base64,${await driver.takeScreenshot()}`;
  const [beside, besideTwin] = await driver.executeAsyncScript<number[][]>(
    `const [uri, spots, done] = arguments;
     const image = new Image();
     image.onload = () => {
       const canvas = document.createElement('canvas');
       canvas.width = image.naturalWidth;
       canvas.height = image.naturalHeight;
       const context = canvas.getContext('2d');
       context.drawImage(image, 0, 0);
       const scale = image.naturalWidth / window.innerWidth;
       done(spots.map(([x, y]) => [...context.getImageData(Math.round(x * scale), Math.round(y * scale), 1, 1).data.slice(0, 3)]));
     };
     image.onerror = () => done([]);
     image.src = uri;`,
    screenshot,
    [spot(seen.shadowed), spot(seen.twin)],
  );
  const brightness = (rgb: number[] | undefined) => (rgb ?? []).reduce((sum, channel) => sum + channel, 0) / 3;
  expect(brightness(besideTwin)).toBeGreaterThan(200);
  expect(brightness(beside)).toBeLessThan(brightness(besideTwin) - 40);
});
