import { describe, expect, test } from 'vitest';
import { canUndo, markSaved, newest, pushEdit, startHistory, undoEdit, isUnsaved } from '../../../src/views/image/edit_history';
import { revealLabelKey } from '../../../src/views/reveal_label';
import { declaredSize, declaresTooManyPixels, looksTruncated } from '../../../src/views/image/declared_size';
import { jfifDpi, pngDpi, statedDpi } from '../../../src/views/image/image_density';
import { paintedSize, paintMetrics, paintPercent, type PaintInput } from '../../../src/views/image/painted_size';
import { layoutLabel } from '../../../src/views/image/text_label';
import { needsVisiblePart, visiblePart } from '../../../src/views/image/visible_part';
import { addWheel, initialWheelSum, wheelPixels, type WheelSum } from '../../../src/views/image/wheel_zoom';

const container = { width: 3000 + 48, height: 3000 + 48 };
const base: PaintInput = { mode: 'fit', source: { width: 3000, height: 2000 }, container, dpi: null, devicePixelRatio: 2, zoom: 1 };

describe('painted size', () => {
  test.each([
    ['144 dpi, ratio 2, fit: printed size at 72 dpi', { dpi: 144 }, { width: 1500, height: 1000 }],
    ['144 dpi, ratio 2, original pixels', { dpi: 144, mode: 'physical' as const }, { width: 1500, height: 1000 }],
    ['no density, ratio 2: one CSS pixel per source pixel at most', { dpi: null }, { width: 3000, height: 2000 }],
    ['no density, ratio 1', { devicePixelRatio: 1 }, { width: 3000, height: 2000 }],
    ['72 dpi, ratio 2: never below one device pixel per source pixel', { dpi: 72 }, { width: 3000, height: 2000 }],
    ['a small window fits the picture', { container: { width: 648, height: 648 } }, { width: 600, height: 400 }],
    ['the shell zoom scales the fitted size', { dpi: 144, zoom: 1.5 }, { width: 2250, height: 1500 }],
    ['original pixels follow the shell zoom', { mode: 'physical' as const, zoom: 2 }, { width: 3000, height: 2000 }],
  ])('%s', (_name, patch, expected) => {
    const size = paintedSize({ ...base, ...patch });
    expect(size.width).toBeCloseTo(expected.width, 6);
    expect(size.height).toBeCloseTo(expected.height, 6);
  });

  test('effective density and the status percentage', () => {
    const metrics = paintMetrics({ width: 3000, height: 2000 }, { width: 1500, height: 1000 }, 2);
    expect(metrics.density).toBe(1);
    expect(paintPercent(metrics.density)).toBe(100);
    expect(paintPercent(paintMetrics({ width: 100, height: 100 }, { width: 400, height: 400 }, 1).density)).toBe(400);
  });
});

// A PNG with the given chunks after the header chunk.
function png(chunks: Array<[string, number[]]>): Uint8Array {
  const parts: number[] = [137, 80, 78, 71, 13, 10, 26, 10];
  const chunk = (type: string, data: number[]) => {
    parts.push((data.length >>> 24) & 255, (data.length >>> 16) & 255, (data.length >>> 8) & 255, data.length & 255);
    parts.push(...[...type].map((c) => c.charCodeAt(0)), ...data, 0, 0, 0, 0);
  };
  chunk('IHDR', [0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0]);
  for (const [type, data] of chunks) chunk(type, data);
  chunk('IEND', []);
  return Uint8Array.from(parts);
}
const be32 = (value: number) => [(value >>> 24) & 255, (value >>> 16) & 255, (value >>> 8) & 255, value & 255];
const phys = (perMetre: number, unit: number) => [...be32(perMetre), ...be32(perMetre), unit];

function jfif(unit: number, density: number): Uint8Array {
  const bytes = [0xff, 0xd8, 0xff, 0xe0, 0, 16, 0x4a, 0x46, 0x49, 0x46, 0, 1, 1, unit, density >> 8, density & 255, density >> 8, density & 255, 0, 0, 0xff, 0xd9];
  return Uint8Array.from(bytes);
}

describe('stated density', () => {
  test.each([
    ['pHYs in metres', png([['pHYs', phys(5669, 1)]]), 144],
    ['pHYs with unit 0 (aspect only)', png([['pHYs', phys(5669, 0)]]), null],
    ['pHYs after IDAT', png([['IDAT', [0]], ['pHYs', phys(5669, 1)]]), null],
    ['pHYs too short', png([['pHYs', [0, 0, 22, 37, 0, 0, 22, 37]]]), null],
    ['below 36 dpi', png([['pHYs', phys(1000, 1)]]), null],
    ['above 2400 dpi', png([['pHYs', phys(100000, 1)]]), null],
    ['JFIF per inch', jfif(1, 300), 300],
    ['JFIF per centimetre', jfif(2, 118), 118 * 2.54],
    ['JFIF without unit', jfif(0, 300), null],
    ['JFIF out of range', jfif(1, 3000), null],
    ['not a picture', new TextEncoder().encode('just some text that is long enough to look at'), null],
  ])('%s', (_name, bytes, dpi) => {
    const found = statedDpi(bytes);
    if (dpi === null) expect(found).toBeNull();
    else expect(found).toBeCloseTo(dpi, 1);
  });

  test('each reader looks only at its own type', () => {
    expect(pngDpi(jfif(1, 300))).toBeNull();
    expect(jfifDpi(png([['pHYs', phys(5669, 1)]]))).toBeNull();
  });

  test('a chunk length running past the end stops the walk', () => {
    const bytes = png([['tEXt', [1, 2, 3]]]);
    bytes.set(be32(0x7fffffff), 33);
    expect(pngDpi(bytes)).toBeNull();
  });
});

describe('edit history', () => {
  test('ten edits leave eight undos and the original out of reach', () => {
    let history = startHistory('original');
    for (let i = 1; i <= 10; i += 1) history = pushEdit(history, `edit ${i}`);
    expect(history.entries).toHaveLength(9);
    let undos = 0;
    while (canUndo(history)) {
      history = undoEdit(history);
      undos += 1;
    }
    expect(undos).toBe(8);
    expect(newest(history)).toBe('edit 2');
    expect(isUnsaved(history)).toBe(true);
  });

  test('rotating twice and undoing once leaves one rotation; undoing to the saved picture is clean', () => {
    let history = pushEdit(pushEdit(startHistory('original'), 'rotated once'), 'rotated twice');
    history = undoEdit(history);
    expect(newest(history)).toBe('rotated once');
    expect(isUnsaved(history)).toBe(true);
    expect(isUnsaved(undoEdit(history))).toBe(false);
  });

  test('a save makes the newest the only entry and the baseline', () => {
    const saved = markSaved(pushEdit(startHistory('original'), 'rotated'));
    expect(saved.entries).toEqual(['rotated']);
    expect(isUnsaved(saved)).toBe(false);
    expect(canUndo(saved)).toBe(false);
  });
});

describe('wheel zoom', () => {
  const run = (deltas: Array<[number, number]>, zoom = 1, maxZoom = 40) => {
    let sum: WheelSum = initialWheelSum();
    const steps: number[] = [];
    for (const [deltaPixels, at] of deltas) {
      const outcome = addWheel(sum, { deltaPixels, at, zoom, maxZoom });
      sum = outcome.next;
      if (outcome.step !== 0) steps.push(outcome.step);
    }
    return steps;
  };

  test.each([
    ['three 100-pixel notches up are three steps in', [[-100, 0], [-100, 20], [-100, 40]], 1, [1, 1, 1]],
    ['down zooms out', [[100, 0]], 1, [-1]],
    ['small movements add up to one step', [[-15, 0], [-15, 10], [-15, 20]], 1, [1]],
    ['a pause starts over', [[-30, 0], [-30, 400]], 1, []],
    ['a turn starts over', [[-30, 0], [30, 10], [30, 20]], 1, [-1]],
    ['nothing in at the maximum zoom', [[-100, 0], [-100, 20]], 40, []],
    ['nothing out at the minimum zoom', [[100, 0]], 0.3, []],
  ] as Array<[string, Array<[number, number]>, number, number[]]>)('%s', (_name, deltas, zoom, steps) => {
    expect(run(deltas, zoom)).toEqual(steps);
  });

  test.each([
    [3, 0, 500, 3],
    [3, 1, 500, 48],
    [1, 2, 500, 500],
  ])('movement %d in mode %d is %d pixels', (delta, mode, height, pixels) => {
    expect(wheelPixels(delta, mode, height)).toBe(pixels);
  });
});

describe('visible part', () => {
  test('only pictures beyond 8192 device pixels take the visible-part canvas', () => {
    expect(needsVisiblePart({ width: 4096, height: 100 }, 2)).toBe(false);
    expect(needsVisiblePart({ width: 4097, height: 100 }, 2)).toBe(true);
  });

  test('the viewport maps to the matching source rectangle', () => {
    const part = visiblePart({
      painted: { width: 6000, height: 4500 },
      source: { width: 12000, height: 9000 },
      viewport: { x: 1000, y: 500, width: 800, height: 600 },
      devicePixelRatio: 1,
    })!;
    expect(part.target).toEqual({ x: 1000, y: 500, width: 800, height: 600 });
    expect(part.source).toEqual({ x: 2000, y: 1000, width: 1600, height: 1200 });
    expect(part.canvas).toEqual({ width: 800, height: 600 });
    expect(part.smoothing).toBe(true);
  });

  test('the edges clip the viewport; enlarged pixels stay sharp; nothing in view gives nothing', () => {
    const input = { painted: { width: 20000, height: 20000 }, source: { width: 10000, height: 10000 }, devicePixelRatio: 1 };
    const part = visiblePart({ ...input, viewport: { x: 19500, y: -100, width: 1000, height: 300 } })!;
    expect(part.target).toEqual({ x: 19500, y: 0, width: 500, height: 200 });
    expect(part.smoothing).toBe(false);
    expect(visiblePart({ ...input, viewport: { x: 30000, y: 0, width: 100, height: 100 } })).toBeNull();
  });
});

test('label lines: size by picture, one line below the other, stroke by colour', () => {
  const layout = layoutLabel({ x: 0.5, y: 0.25, text: 'one\ntwo', colour: '#f5c518', size: 'l' }, 1000, 400);
  expect(layout.fontSize).toBe(32);
  expect(layout.lines).toEqual([{ text: 'one', x: 500, y: 100 }, { text: 'two', x: 500, y: 140 }]);
  expect(layout.strokeColour).toBe('rgba(0,0,0,.75)');
  expect(layout.strokeWidth).toBe(4);
  const small = layoutLabel({ x: 0, y: 0, text: 'a', colour: '#2f6feb', size: 's' }, 100, 100);
  expect(small.fontSize).toBe(12);
  expect(small.strokeColour).toBe('rgba(255,255,255,.85)');
  expect(small.font).toContain('"Noto Sans CJK SC", sans-serif');
});

describe('declared size and cut-off files', () => {
  const whole = png([]);
  test.each([
    ['a PNG', whole, { width: 1, height: 1 }],
    ['a GIF', Uint8Array.from([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x20, 0x03, 0x58, 0x02]), { width: 800, height: 600 }],
    ['a JPEG frame header', Uint8Array.from([0xff, 0xd8, 0xff, 0xc0, 0, 11, 8, 0x01, 0x2c, 0x01, 0x90, 3, 0, 0, 0, 0xff, 0xd9]), { width: 400, height: 300 }],
    ['text', new TextEncoder().encode('not a picture'), null],
  ])('%s', (_name, bytes, size) => {
    expect(declaredSize(bytes)).toEqual(size);
  });

  test('a PNG declaring 100000 × 100000 is refused', () => {
    const bytes = Uint8Array.from(whole);
    bytes.set([...be32(100_000), ...be32(100_000)], 16);
    expect(declaresTooManyPixels(bytes)).toBe(true);
    expect(declaresTooManyPixels(whole)).toBe(false);
  });

  test.each([
    ['a whole PNG', whole, false],
    ['a whole PNG with bytes after its end', Uint8Array.from([...whole, 1, 2, 3]), false],
    ['a PNG cut short', whole.subarray(0, 40), true],
    ['a whole JPEG', jfif(1, 72), false],
    ['a JPEG cut short', jfif(1, 72).subarray(0, 18), true],
    ['text', new TextEncoder().encode('plain'), false],
  ])('%s: cut short %s', (_name, bytes, truncated) => {
    expect(looksTruncated(bytes)).toBe(truncated);
  });
});

test.each([
  ['mac', 'ctxReveal'],
  ['windows', 'ctxRevealWin'],
  ['linux', 'ctxRevealLinux'],
] as const)('the reveal item on %s reads %s', (platform, key) => {
  expect(revealLabelKey(platform)).toBe(key);
});
