import { describe, expect, test } from 'vitest';
import { CadApplyQueue } from '../../../src/views/cad/cad_apply_queue.ts';
import {
  confirmEdit,
  editsKey,
  editTriples,
  inBlockText,
  missingCount,
  offeredTexts,
  pickText,
  popupPlace,
  screenMap,
  searchTexts,
  type CadTextRecord,
} from '../../../src/views/cad/cad_edit_rules.ts';

const record = (h: string, more: Partial<CadTextRecord> = {}): CadTextRecord => ({ h, k: 'text', v: `text ${h}`, x: 0, y: 0, ht: 2, layer: '0', sp: 'model', blk: '', ...more });

describe('offered texts', () => {
  test('block texts are left out; measured boxes win, else an estimate from the height', () => {
    const texts = offeredTexts(
      [record('A'), record('B', { x: 10, y: 20, ht: 5 }), record('C', { sp: 'block', blk: 'TITLE' }), record('D', { ht: 0 })],
      { A: [1, 2, 3, 4], C: [0, 0, 1, 1] },
    );
    expect(texts.map((t) => [t.record.h, t.box])).toEqual([
      ['A', [1, 2, 3, 4]],
      ['B', [10, 20, 25, 25]],
      ['D', null],
    ]);
    expect(texts[0]!.original).toBe('text A');
  });
});

describe('screen and drawing', () => {
  // the camera looks at (1000, 500) + origin (100, 50): 200 units wide, 100 high, on 400 × 200 pixels
  const camera = { left: -100, right: 100, top: 50, bottom: -50, zoom: 1, position: { x: 900, y: 450 } };
  const map = screenMap(camera, { x: 100, y: 50 }, 400, 200);
  test.each([
    [1000, 500, 200, 100],
    [900, 550, 0, 0],
    [1100, 450, 400, 200],
  ])('(%d, %d) lies at (%d, %d) and back', (x, y, sx, sy) => {
    expect(map.toScreen(x, y)).toEqual([sx, sy]);
    expect(map.toDrawing(sx, sy)).toEqual([x, y]);
  });

  test('the camera zoom narrows the view', () => {
    const zoomed = screenMap({ ...camera, zoom: 2 }, { x: 100, y: 50 }, 400, 200);
    expect(zoomed.toScreen(1050, 500)).toEqual([400, 100]);
    expect(zoomed.unitsPerPixel).toBe(0.25);
  });
});

describe('picking', () => {
  const texts = offeredTexts([record('BIG'), record('SMALL'), record('FAR')], { BIG: [0, 0, 100, 20], SMALL: [40, 5, 60, 15], FAR: [500, 500, 510, 510] });
  test.each([
    ['inside both: the smaller', 50, 10, 0, 'SMALL'],
    ['within the grown edge of both: the smaller', 50, 16, 2, 'SMALL'],
    ['only the big one', 10, 10, 0, 'BIG'],
    ['nothing', 300, 300, 4, null],
    ['just outside without growth', 100.5, 10, 0, null],
    ['just outside, grown by four pixels', 100.5, 10, 1, 'BIG'],
  ])('%s', (_what, x, y, grow, expected) => {
    expect(pickText(texts, x, y, grow)?.record.h ?? null).toBe(expected);
  });

  test('a point in a block text that is not offered', () => {
    expect(inBlockText({ BIG: [0, 0, 100, 20], BLOCK: [200, 0, 220, 10] }, texts, 210, 5)).toBe(true);
    expect(inBlockText({ BIG: [0, 0, 100, 20] }, texts, 50, 10)).toBe(false);
  });
});

describe('popup placement', () => {
  test.each([
    ['in the middle', 400, 200, { left: 260, top: 224 }],
    ['near the left edge', 20, 200, { left: 8, top: 224 }],
    ['near the right edge', 790, 200, { left: 500, top: 224 }],
    ['near the bottom: above the click', 400, 500, { left: 260, top: 310 }],
    ['near the bottom of a low canvas: never above the top', 400, 100, { left: 260, top: 8 }],
  ])('%s', (_what, x, y, expected) => {
    expect(popupPlace(x, y, 800, y === 100 ? 150 : 600)).toEqual(expected);
  });
});

describe('search', () => {
  const texts = offeredTexts([record('1', { v: 'Door 12' }), record('2', { v: 'Window', k: 'attrib', tag: 'DOOR_TAG' }), record('3', { v: 'door', ht: 0 })], { 1: [0, 0, 1, 1], 2: [0, 0, 1, 1] });
  test.each([
    ['value or tag, any case, trimmed; texts without a box are skipped', '  DOOR ', new Map(), ['1', '2']],
    ['the current value counts, not the original', 'gate', new Map([['1', 'Gate 12']]), ['1']],
    ['an empty query finds nothing', '   ', new Map(), []],
  ])('%s', (_what, query, edits, expected) => {
    expect(searchTexts(texts, edits, query).map((t) => t.record.h)).toEqual(expected);
  });
});

describe('edits', () => {
  const [text] = offeredTexts([record('2A', { v: 'Old' })], {});
  test('confirming the original removes the edit, so the key is that of no edits', () => {
    const edited = confirmEdit(new Map(), text!, 'New');
    expect([...edited]).toEqual([['2A', 'New']]);
    const back = confirmEdit(edited, text!, 'Old');
    expect(back.size).toBe(0);
    expect(editsKey(back)).toBe(editsKey(new Map()));
  });

  test('the key does not depend on the order of the edits', () => {
    expect(editsKey(new Map([['B', '1'], ['A', '2']]))).toBe(editsKey(new Map([['A', '2'], ['B', '1']])));
  });

  test('triples: the re-encoded raw value, with a dimension override only for dimensions', () => {
    const records = [record('A', { v: '%%c50' }), record('B', { k: 'dim', v: '<>' }), record('C', { k: 'mtext', v: '{\\fArial;AB}' })];
    expect(editTriples(new Map([['A', '∅60'], ['B', '75'], ['C', 'AC']]), records)).toEqual([
      ['A', '%%c60', '\u0000'],
      ['B', '75', '75'],
      ['C', '{\\fArial;AC}', '\u0000'],
    ]);
  });

  test.each([
    ['missing:3', 3],
    ['missing: 1', 1],
    ['bad edits', null],
  ])('%s', (failure, count) => {
    expect(missingCount(failure)).toBe(count);
  });
});

describe('the apply queue', () => {
  test('two quick applies run in order; waiting for the queue sees the second', async () => {
    const queue = new CadApplyQueue();
    const log: string[] = [];
    let release!: () => void;
    const first = new Promise<void>((resolve) => (release = resolve));
    void queue.run(async () => {
      await first;
      log.push('first');
    });
    void queue.run(async () => {
      log.push('second');
    });
    const idle = queue.idle().then(() => log.push('idle'));
    expect(log).toEqual([]);
    release();
    await idle;
    expect(log).toEqual(['first', 'second', 'idle']);
  });

  test('a failed apply does not stop the next', async () => {
    const queue = new CadApplyQueue();
    await expect(queue.run(async () => Promise.reject(new Error('boom')))).rejects.toThrow('boom');
    await expect(queue.run(async () => 'next')).resolves.toBe('next');
  });
});
