import { describe, expect, test } from 'vitest';
import { translate } from '../../../src/i18n/translate';
import {
  afterNativeCrash,
  classicFallbackAllowed,
  planForFile,
  planForStepOutput,
  stepMemoryWarning,
} from '../../../src/views/model3d/model_load_plan';
import { distanceLines, elapsedText, formatMeasure, sizeLine } from '../../../src/views/model3d/measure_text';
import { resourceUrlModifier } from '../../../src/views/model3d/resource_url';

const URL = 'asset://localhost/m';

describe('the road a file takes', () => {
  test.each([
    ['/m/a.stl', 100_000_000, 'classic'],
    ['/m/a.stl', 100_000_001, 'large'],
    ['/m/a.GLB', 150_000_000, 'large'],
    ['/m/a.ply', null, 'classic'],
    ['/m/a.obj', 5, 'classic'],
  ])('%s of %s bytes takes the %s road', (path, size, kind) => {
    expect(planForFile(path, size, URL).kind).toBe(kind);
  });

  test('the large plan carries the lower-case format and the size', () => {
    expect(planForFile('/m/Big.GLTF', 300_000_000, URL)).toEqual({ kind: 'large', url: URL, size: 300_000_000, format: 'gltf' });
  });

  test.each([
    [150_000_000, { kind: 'large', url: URL, size: 150_000_000, format: 'glb', stepGlbPath: '/t/o.glb' }],
    [1_000, { kind: 'classic', stepGlbPath: '/t/o.glb' }],
    [null, { kind: 'classic', stepGlbPath: '/t/o.glb' }],
  ])('a converted STEP output of %s bytes', (size, plan) => {
    expect(planForStepOutput('/t/o.glb', size, URL)).toEqual(plan);
  });

  test.each([
    [150_000_000, true],
    [200_000_000, true],
    [300_000_000, false],
  ])('after the large road failed, %s bytes may fall back: %s', (size, allowed) => {
    expect(classicFallbackAllowed(size)).toBe(allowed);
  });
});

describe('the STEP converter', () => {
  test.each([
    [80_000_000, { fallback: true }],
    [90_000_000, { fallback: true }],
    [100_000_000, { fallback: false, gb: 2 }],
    [200_000_000, { fallback: false, gb: 2 }],
    [500_000_000, { fallback: false, gb: 4 }],
    [null, { fallback: false, gb: 2 }],
  ])('a crash on %s bytes', (size, outcome) => {
    expect(afterNativeCrash(size)).toEqual(outcome);
  });

  test.each([
    [1_000_000_000, 8 * 2 ** 30, { need: 7, have: 8 }],
    [100_000_000, 8 * 2 ** 30, null],
    [null, 8 * 2 ** 30, null],
    [1_000_000_000, null, null],
  ])('a file of %s bytes with %s bytes of memory warns %j', (size, memory, warning) => {
    expect(stepMemoryWarning(size, memory)).toEqual(warning);
  });
});

describe('texts', () => {
  const t = translate('en');

  test.each([
    [1234.567, '1235'],
    [-1000.4, '-1000'],
    [12.3456, '12.35'],
    [12.5, '12.5'],
    [3, '3'],
    [0.004, '0'],
  ])('%s shows as %s', (value, text) => {
    expect(formatMeasure(value)).toBe(text);
  });

  test('size and distance lines carry the unit only when there is one', () => {
    expect(sizeLine(t, [10, 20.5, 3000.2], 'mm')).toBe('Size：10 × 20.5 × 3000 mm');
    expect(sizeLine(t, [1, 2, 3], null)).toBe('Size：1 × 2 × 3');
    expect(distanceLines(t, [0, 0, 0], [3, -4, 0], 'mm')).toEqual(['Distance：5 mm', 'ΔX 3 · ΔY 4 · ΔZ 0']);
  });

  test.each([
    [4, null],
    [5, '5 s so far'],
    [59, '59 s so far'],
    [125, '2 min 5 s so far'],
  ])('elapsed %s s', (seconds, text) => {
    expect(elapsedText(t, seconds)).toBe(text);
  });
});

describe('resources a glTF names', () => {
  const toAsset = (path: string) => `asset://localhost/${encodeURIComponent(path)}`;

  test.each([
    ['/m/car.gltf', 'car%20body.bin', toAsset('/m/car body.bin')],
    ['/m/car.gltf', 'tex/a.png', toAsset('/m/tex/a.png')],
    ['C:\\m\\car.gltf', 'tex/a.png', toAsset('C:\\m\\tex\\a.png')],
    ['/m/car.gltf', 'data:application/octet-stream;base64,AAAA', 'data:application/octet-stream;base64,AAAA'],
    ['/m/car.gltf', 'blob:http://x/1', 'blob:http://x/1'],
    ['/m/car.gltf', 'https://example.org/a.bin', 'https://example.org/a.bin'],
    ['/m/car.gltf', 'asset://localhost/%2Fo.bin', 'asset://localhost/%2Fo.bin'],
    ['/m/car.gltf', '100%.bin', toAsset('/m/100%.bin')],
  ])('%s names %s', (model, url, resolved) => {
    expect(resourceUrlModifier(model, toAsset)(url)).toBe(resolved);
  });
});
