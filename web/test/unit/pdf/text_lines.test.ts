import { describe, expect, test } from 'vitest';
import { baseSize, blocksFromLines, linesFromItems, pagesText, type TextBlock, type TextLine } from '../../../src/workers/pdf/text_lines';

// A pdf.js text item: its text at (x, y) in a font of `size`; width 0.5 em per character.
const item = (str: string, x: number, y: number, size = 12, width = str.length * size * 0.5) => ({
  str,
  transform: [size, 0, 0, size, x, y],
  width,
});

// Lines as [size, text], 15 pt apart unless a y is given.
const lines = (rows: Array<[number, string, number?]>): TextLine[] => {
  let y = 800;
  return rows.map(([size, text, at]) => {
    y = at ?? y - 15;
    return { text, size, y, x: 72 };
  });
};

describe('lines from text items', () => {
  test.each([
    ['items within 2 pt of a line join it, left to right', [item('world', 130, 701), item('Hello', 72, 700)], ['Hello world']],
    ['items 3 pt apart are separate lines, top first', [item('low', 72, 690), item('high', 72, 700)], ['high', 'low']],
    ['touching items join without a space', [item('ab', 72, 700, 12, 12), item('cd', 84, 700)], ['abcd']],
    ['CJK neighbours join without a space', [item('中文', 72, 700, 12, 24), item('文字', 110, 700)], ['中文文字']],
    ['a CJK and a Latin neighbour are spaced', [item('中文', 72, 700, 12, 24), item('PDF', 110, 700)], ['中文 PDF']],
    ['no space after white space', [item('a ', 72, 700, 12, 12), item('b', 100, 700)], ['a b']],
    ['runs of white space collapse; blank lines drop', [item('  a \t  b ', 72, 700), item('   ', 72, 600)], ['a b']],
    ['items without a string or transform are left out', [{ type: 'beginMarkedContent' }, { str: 'x' }, item('kept', 72, 700)], ['kept']],
  ])('%s', (_name, items, texts) => {
    expect(linesFromItems(items).map((line) => line.text)).toEqual(texts);
  });

  test('a line takes its largest item size and its leftmost x', () => {
    expect(linesFromItems([item('big', 110, 700, 20), item('small', 72, 700, 10)])).toEqual([{ text: 'small big', size: 20, y: 700, x: 72 }]);
  });

  test('a scaled-only transform gives the size from its first entry', () => {
    expect(linesFromItems([{ str: 'x', transform: [-14, 0, 0, 0, 72, 700], width: 7 }])[0]!.size).toBe(14);
  });
});

describe('base size', () => {
  test.each([
    ['the size of most text', [[24, 'Title'], [12, 'a long body line of text']], 12],
    ['sizes are weighed to half points', [[11.8, 'aaaaaa'], [12.2, 'bbbbbb'], [14, 'ccccccccc']], 12],
    ['the first size seen wins a tie', [[14, 'abcd'], [12, 'efgh']], 14],
    ['no lines: 0', [], 0],
  ] as Array<[string, Array<[number, string]>, number]>)('%s', (_name, rows, size) => {
    expect(baseSize(lines(rows))).toBe(size);
  });
});

describe('blocks from lines', () => {
  test.each([
    [
      '24 pt over 12 pt body is a level-1 heading, 18 pt level 2, 14 pt level 3',
      [[24, 'Title'], [12, 'Body text.'], [18, 'Section'], [14, 'Small part'], [12, 'More.']],
      [
        { kind: 'heading', level: 1, text: 'Title' },
        { kind: 'paragraph', text: 'Body text.' },
        { kind: 'heading', level: 2, text: 'Section' },
        { kind: 'heading', level: 3, text: 'Small part' },
        { kind: 'paragraph', text: 'More.' },
      ],
    ],
    ['a large line over 60 characters stays text', [[24, 'x'.repeat(61)]], [{ kind: 'paragraph', text: 'x'.repeat(61) }]],
    ['Chinese lines join without a space', [[12, '中文第一行'], [12, '中文第二行']], [{ kind: 'paragraph', text: '中文第一行中文第二行' }]],
    ['English lines join with one', [[12, 'Body text line one and'], [12, 'line two.']], [{ kind: 'paragraph', text: 'Body text line one and line two.' }]],
    ['a sentence end joins the next sentence with a space', [[12, 'One ends.'], [12, 'Two starts']], [{ kind: 'paragraph', text: 'One ends. Two starts' }]],
    [
      'list markers start items and end a paragraph',
      [[12, 'Intro'], [12, '１、第一项'], [12, '• bullet'], [12, '- dash'], [12, '12) twelve'], [12, '3. three'], [12, '２．not full-width dot']],
      [
        { kind: 'paragraph', text: 'Intro' },
        { kind: 'list', items: ['第一项', 'bullet', 'dash', 'twelve', 'three'] },
        { kind: 'paragraph', text: '２．not full-width dot' },
      ],
    ],
    ['a dash without a space is no marker', [[12, '-5 degrees']], [{ kind: 'paragraph', text: '-5 degrees' }]],
    [
      'a gap over 1.6 times the typical one starts a paragraph',
      [[12, 'first', 700], [12, 'second', 685], [12, 'third', 670], [12, 'near', 647], [12, 'far', 622]],
      [
        { kind: 'paragraph', text: 'first second third near' },
        { kind: 'paragraph', text: 'far' },
      ],
    ],
  ] as Array<[string, Array<[number, string, number?]>, unknown[]]>)('%s', (_name, rows, blocks) => {
    const given = lines(rows);
    expect(blocksFromLines(given, baseSize(given))).toEqual(blocks);
  });

  test('with a base size of 0 every line counts as body text', () => {
    expect(blocksFromLines(lines([[30, 'Big']]), 0)).toEqual([{ kind: 'paragraph', text: 'Big' }]);
  });
});

describe('pages as text', () => {
  const pages: TextBlock[][] = [
    [
      { kind: 'heading', level: 2, text: 'Part' },
      { kind: 'list', items: ['one', 'two'] },
    ],
    [],
    [{ kind: 'paragraph', text: 'End.' }],
  ];

  test.each([
    ['markdown', '## Part\n\n- one\n- two\n\nEnd.\n'],
    ['text', 'Part\n\n· one\n· two\n\nEnd.\n'],
  ] as const)('as %s', (format, text) => {
    expect(pagesText(pages, format)).toBe(text);
  });

  test('no text at all is a lone line feed', () => {
    expect(pagesText([[], []], 'text')).toBe('\n');
  });
});
