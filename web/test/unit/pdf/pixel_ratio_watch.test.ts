import { expect, test } from 'vitest';
import { watchPixelRatio } from '../../../src/views/pdf/pixel_ratio_watch';

// A window whose resolution queries fire when the ratio leaves the value they were made for.
function fakeWindow(ratio: number) {
  const queries: { dppx: number; listeners: Set<() => void> }[] = [];
  const view = {
    devicePixelRatio: ratio,
    matchMedia(text: string) {
      const query = { dppx: Number(/resolution: ([\d.]+)dppx/.exec(text)![1]), listeners: new Set<() => void>() };
      queries.push(query);
      return {
        addEventListener: (_: string, listener: () => void) => query.listeners.add(listener),
        removeEventListener: (_: string, listener: () => void) => query.listeners.delete(listener),
      };
    },
  };
  const setRatio = (next: number) => {
    view.devicePixelRatio = next;
    for (const query of queries.filter((q) => q.dppx !== next)) for (const listener of [...query.listeners]) (query.listeners.delete(listener), listener());
  };
  const armed = () => queries.filter((q) => q.listeners.size > 0).map((q) => q.dppx);
  return { view: view as unknown as Window, setRatio, armed };
}

test('each change of the pixel ratio is told once, and the watch follows the new ratio until stopped', () => {
  const { view, setRatio, armed } = fakeWindow(1);
  let changes = 0;
  const stop = watchPixelRatio(view, () => changes++);
  expect(armed()).toEqual([1]);
  setRatio(2);
  expect([changes, armed()]).toEqual([1, [2]]);
  setRatio(1.5);
  expect([changes, armed()]).toEqual([2, [1.5]]);
  stop();
  setRatio(1);
  expect([changes, armed()]).toEqual([2, []]);
});
