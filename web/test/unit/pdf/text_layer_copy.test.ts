import { expect, test } from 'vitest';
import { copiedText } from '../../../src/views/pdf/text_layer_copy';

test.each([
  ['a ligature becomes plain letters', 'e\ufb01le', 'efile'],
  ['full-width forms become plain', 'ＰＤＦ１２', 'PDF12'],
  ['NUL characters are dropped', 'a\u0000b', 'ab'],
  ['Chinese stays as it is', '中文，文字', '中文,文字'],
])('%s', (_name, selected, copied) => {
  expect(copiedText(selected)).toBe(copied);
});
