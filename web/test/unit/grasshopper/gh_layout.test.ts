import { describe, expect, test } from 'vitest';
import { fitTransform, wirePath, zoomAbout } from '../../../src/views/grasshopper/gh_layout';

describe('the canvas transform', () => {
  test.each([
    { label: 'a wide graph fills the width', bounds: [0, 0, 920, 100], size: [1000, 600], view: { scale: 1, x: 40, y: 250 } },
    { label: 'a tiny graph is enlarged at most 2.5 times', bounds: [10, 10, 20, 20], size: [1000, 600], view: { scale: 2.5, x: 450, y: 250 } },
    { label: 'an empty-sized graph counts as one unit', bounds: [5, 5, 0, 0], size: [280, 280], view: { scale: 2.5, x: 127.5, y: 127.5 } },
  ])('$label', ({ bounds, size, view }) => {
    const fitted = fitTransform(bounds as [number, number, number, number], size[0]!, size[1]!);
    expect(fitted.scale).toBeCloseTo(view.scale);
    expect(fitted.x).toBeCloseTo(view.x);
    expect(fitted.y).toBeCloseTo(view.y);
  });

  test('the wheel zooms about the pointer and keeps the scale within 0.05 to 20', () => {
    let view = { x: 0, y: 0, scale: 1 };
    const zoomed = zoomAbout(view, 100, 50, -200);
    // The point under the pointer stays put.
    expect((100 - zoomed.x) / zoomed.scale).toBeCloseTo(100);
    expect((50 - zoomed.y) / zoomed.scale).toBeCloseTo(50);
    for (let i = 0; i < 100; i++) view = zoomAbout(view, 0, 0, -500);
    expect(view.scale).toBe(20);
    for (let i = 0; i < 200; i++) view = zoomAbout(view, 0, 0, 500);
    expect(view.scale).toBe(0.05);
  });

  test.each([
    { from: [0, 0], to: [100, 50], path: 'M0,0 C50,0 50,50 100,50' },
    { from: [0, 0], to: [10, 50], path: 'M0,0 C24,0 -14,50 10,50' },
  ])('a wire from $from to $to bends by at least 24', ({ from, to, path }) => {
    expect(wirePath(from as [number, number], to as [number, number])).toBe(path);
  });
});
