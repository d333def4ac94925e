import { expect, test } from 'vitest';
import { Utf8Pieces } from '../../src/views/sheet/fidelity/utf8_pieces';

test('text cut at every byte, in two pieces, decodes as a whole', () => {
  const text = 'aé€😀z';
  const bytes = new TextEncoder().encode(text);
  for (let cut = 0; cut <= bytes.length; cut++) {
    const pieces = new Utf8Pieces();
    expect(pieces.push(bytes.subarray(0, cut)) + pieces.push(bytes.subarray(cut)) + pieces.end()).toBe(text);
  }
});

test('a character cut into single bytes comes out once it is complete', () => {
  const pieces = new Utf8Pieces();
  const out = [...new TextEncoder().encode('😀')].map((byte) => pieces.push(Uint8Array.of(byte)));
  expect(out).toEqual(['', '', '', '😀']);
});

test('bytes that never complete a character end as a replacement character', () => {
  const pieces = new Utf8Pieces();
  expect(pieces.push(Uint8Array.of(0x61, 0xe2, 0x82)) + pieces.end()).toBe('a\ufffd');
});
