import { expect, test } from 'vitest';
import { exceedsDepth } from '../../../src/views/epub/markup_depth';

test.each([
  ['flat paragraphs', '<p>a</p>'.repeat(5000), false],
  ['void and self-closed elements', `${'<br>'.repeat(3000)}${'<img src="x"/>'.repeat(3000)}${'<span/>'.repeat(3000)}`, false],
  ['nesting at the limit', `${'<div>'.repeat(2000)}${'</div>'.repeat(2000)}`, false],
  ['nesting one beyond', `${'<div>'.repeat(2001)}${'</div>'.repeat(2001)}`, true],
  ['tags inside comments', `<!--${'<div>'.repeat(3000)}-->`, false],
])('%s: too deep %s', (_, text, expected) => {
  expect(exceedsDepth(text)).toBe(expected);
});
