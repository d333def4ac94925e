import { describe, expect, test } from 'vitest';
import { ViewStateMemory, VIEW_STATE_PATHS } from '../../src/documents/view_state';
import { capZoom, maxZoom, stepZoom } from '../../src/documents/zoom';

describe('zoom steps', () => {
  test.each([
    ['image', 3, +0.1, 3.5],
    ['image', 3.5, +0.1, 4],
    ['image', 38, +0.1, 40],
    ['image', 40, +0.1, 40],
    ['image', 3.4, -0.1, 3],
    ['image', 3, -0.1, 2.9],
    ['image', 4, -0.1, 3.5],
    ['html', 1.5, +0.1, 1.5],
    ['html', 1.4, +0.1, 1.5],
    ['text', 3, +0.1, 3],
    ['markdown', 0.3, -0.1, 0.3],
    ['markdown', 0.7, +0.1, 0.8],
    ['cad', 99.95, +0.1, 100],
  ] as const)('%s at %s, step %s -> %s', (kind, zoom, delta, next) => {
    expect(stepZoom(zoom, delta, kind)).toBe(next);
  });

  test('limits by kind; a remembered zoom is capped by the kind', () => {
    expect([maxZoom('html'), maxZoom('cad'), maxZoom('image'), maxZoom('pdf')]).toEqual([1.5, 100, 40, 3]);
    expect(capZoom(4, 'html')).toBe(1.5);
    expect(capZoom(1.2, 'html')).toBe(1.2);
  });
});

describe('view state memory', () => {
  test('reads give copies with defaults; writes merge', () => {
    const memory = new ViewStateMemory();
    expect(memory.read('/a')).toEqual({
      scrollRatio: 0,
      zoom: 1,
      htmlEditing: false,
      htmlSourceMode: false,
      officeEditing: false,
      reactSourceMode: false,
      slideIndex: -1,
    });
    memory.write('/a', { zoom: 2 });
    memory.write('/a', { officeEditing: true });
    const read = memory.read('/a');
    read.zoom = 9;
    expect(memory.read('/a')).toMatchObject({ zoom: 2, officeEditing: true });
  });

  test('the 61st path forgets the least recently used one', () => {
    const memory = new ViewStateMemory();
    for (let i = 0; i < VIEW_STATE_PATHS; i++) memory.write(`/p${i}`, { zoom: 2 });
    memory.read('/p0'); // used again: /p1 is now the oldest
    memory.write('/p60', { zoom: 2 });
    expect(memory.read('/p0').zoom).toBe(2);
    expect(memory.read('/p2').zoom).toBe(2);
    expect(memory.read('/p1').zoom).toBe(1);
  });
});
