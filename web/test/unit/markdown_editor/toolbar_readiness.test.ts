import { describe, expect, test } from 'vitest';
import { fallbackPlace, toolbarReadiness } from '../../../src/views/markdown/toolbar_readiness.ts';

function harness(eligible = true) {
  const frames: (() => void)[] = [];
  const ready: boolean[] = [];
  const readiness = toolbarReadiness(
    { isEligible: () => eligible, setReady: (value) => void ready.push(value) },
    (run) => frames.push(run),
    (id) => void (frames[id - 1] = () => {}),
  );
  const flush = () => frames.splice(0).forEach((run) => run());
  return { readiness, ready, flush, setEligible: (value: boolean) => (eligible = value) };
}

describe('toolbarReadiness', () => {
  test('a drag of 3 px or more makes it ready a frame after the release', () => {
    const { readiness, ready, flush } = harness();
    readiness.pointerDown(10, 10);
    expect(ready).toEqual([false]);
    // the selection moves while the pointer is down: nothing yet
    readiness.selectionChanged();
    flush();
    expect(ready).toEqual([false]);
    readiness.pointerUp(13, 10);
    expect(ready).toEqual([false]);
    flush();
    expect(ready).toEqual([false, true]);
  });

  test('a release without moving dismisses it, unless it ends a double click that selected a word', () => {
    const { readiness, ready, flush } = harness();
    readiness.pointerDown(10, 10);
    readiness.pointerUp(11, 11);
    flush();
    expect(ready).toEqual([false, false]);
    readiness.pointerDown(10, 10);
    readiness.pointerUp(10, 10, 2);
    flush();
    expect(ready).toEqual([false, false, false, true]);
  });

  test('keyboard selections and selection changes with the pointer up schedule it once a frame, if still eligible', () => {
    const { readiness, ready, flush, setEligible } = harness();
    readiness.keyboardSelection();
    readiness.selectionChanged();
    flush();
    expect(ready).toEqual([true]);
    readiness.selectionChanged();
    setEligible(false);
    flush();
    expect(ready).toEqual([true, false]);
  });

  test('a dismiss cancels a scheduled readiness', () => {
    const { readiness, ready, flush } = harness();
    readiness.keyboardSelection();
    readiness.dismiss();
    flush();
    expect(ready).toEqual([false]);
  });
});

describe('fallbackPlace', () => {
  const window = { width: 800, height: 600 };
  const size = { width: 200, height: 40 };
  test.each([
    { name: 'centred above the caret, 10 px up', caret: { left: 400, top: 300, bottom: 320 }, place: { left: 300, top: 250 } },
    { name: 'below the caret when there is no room above', caret: { left: 400, top: 30, bottom: 50 }, place: { left: 300, top: 60 } },
    { name: 'kept 8 px inside the left edge', caret: { left: 20, top: 300, bottom: 320 }, place: { left: 8, top: 250 } },
    { name: 'kept 8 px inside the right and bottom edges', caret: { left: 790, top: 30, bottom: 580 }, place: { left: 592, top: 552 } },
  ])('$name', ({ caret, place }) => {
    expect(fallbackPlace(caret, size, window)).toEqual(place);
  });
});
