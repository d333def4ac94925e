import { expect, test } from 'vitest';
import { findOccurrences } from '../../../src/views/pdf/find_text';

const found = (text: string, query: string, limit?: number) => findOccurrences(text, query, limit).map(([start, end]) => text.slice(start, end));

test.each([
  ['case is ignored', 'Colour, COLOUR and colour', 'colour', ['Colour', 'COLOUR', 'colour']],
  ['the query is trimmed', 'one two', '  two ', ['two']],
  ['an empty query finds nothing', 'anything', '   ', []],
  ['an ideographic space in the text is a space', '第一\u3000章', '第一 章', ['第一\u3000章']],
  ['an ideographic space in the query is a space', 'hello world', 'hello\u3000world', ['hello world']],
  ['occurrences do not overlap', 'aaaa', 'aa', ['aa', 'aa']],
  ['a stored ligature is not its plain letters', 'e\ufb01le and file', 'fi', ['fi']],
  ['a letter whose lower case is longer keeps the offsets after it', 'İstanbul İzmir', 'zmir', ['zmir']],
  ['a match across such a letter covers it whole', 'xİy', 'xi̇y', ['xİy']],
  ['a character outside the basic plane is matched whole', 'a😀b 😀', '😀', ['😀', '😀']],
])('%s', (_name, text, query, matches) => {
  expect(found(text, query)).toEqual(matches);
});

test('the matches stop at the limit', () => {
  expect(found('x'.repeat(50), 'x', 7)).toHaveLength(7);
  expect(found('x x', 'x', 0)).toEqual([]);
});
