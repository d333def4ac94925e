import { expect, test } from 'vitest';
import { sourceFingerprint, textFingerprint } from '../../src/bridge/fingerprints';

// The fingerprint as first written: over the bytes an encoder makes of the text. Stored
// fingerprints were made this way, so the direct form must give the same texts.
function encodedFingerprint(text: string): string {
  return sourceFingerprint(new TextEncoder().encode(text));
}

test.each([
  ['empty', ''],
  ['ASCII', 'abc'],
  ['every one-byte code unit', Array.from({ length: 128 }, (_, i) => String.fromCharCode(i)).join('')],
  ['two-byte letters at both edges', '\u0080é\u07ff'],
  ['three-byte letters at both edges', '\u0800中文\uffff'],
  ['just below and above the surrogates', '\ud7ff\ue000'],
  ['a surrogate pair', '😀'],
  ['the first and last pairs', '\ud800\udc00\udbff\udfff'],
  ['a lone high surrogate in the middle', 'a\ud800b'],
  ['a lone high surrogate at the end', 'end\udbff'],
  ['a lone low surrogate', 'a\udc00b'],
  ['a low surrogate before a high one', '\udc00\ud800'],
  ['two high surrogates before a low one', '\ud83d\ud83d\ude00'],
  ['a byte-order mark and mixed widths', '\ufeff# Title\r\néà 中 😀\t\0end'],
])('%s', (_, text) => {
  expect(textFingerprint(text)).toBe(encodedFingerprint(text));
});

test('every code unit, alone and before a low surrogate', () => {
  for (let start = 0; start <= 0xffff; start += 0x1000) {
    let text = '';
    for (let unit = start; unit < start + 0x1000; unit += 1) text += `${String.fromCharCode(unit)}x${String.fromCharCode(unit)}\udc80`;
    expect(textFingerprint(text), `from U+${start.toString(16)}`).toBe(encodedFingerprint(text));
  }
});

test('known values', () => {
  expect(textFingerprint('')).toBe('fnv1a32:811c9dc5:0');
  expect(textFingerprint('abc')).toBe('fnv1a32:1a47e90b:3');
});
