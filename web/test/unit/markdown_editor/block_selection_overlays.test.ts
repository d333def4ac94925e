import { describe, expect, test } from 'vitest';
import { overlayBox } from '../../../src/views/markdown/block_selection_overlays.ts';

const host = { left: 100, top: 50, right: 700, bottom: 550 };

describe('overlayBox', () => {
  test.each([
    { name: 'inside the host: widened 4 px each side, 2 px above and below', block: { left: 200, top: 100, right: 600, bottom: 140 }, box: { left: 196, top: 98, right: 604, bottom: 142 } },
    { name: 'reaching past the host: clipped to it', block: { left: 98, top: 40, right: 699, bottom: 80 }, box: { left: 100, top: 50, right: 700, bottom: 82 } },
    { name: 'scrolled out above the host: none', block: { left: 200, top: 0, right: 600, bottom: 47 }, box: null },
    { name: 'scrolled out below the host: none', block: { left: 200, top: 553, right: 600, bottom: 600 }, box: null },
  ])('$name', ({ block, box }) => {
    expect(overlayBox(block, host)).toEqual(box);
  });
});
