import { describe, expect, test } from 'vitest';
import { columnWidths, estimateWidth } from '../../src/views/csv/csv_columns';
import { buildRowIndex, clampPageStart, csvLayout, parseRow, rowPages, rowText } from '../../src/views/csv/csv_layout';

// Every row of the text, parsed.
function table(text: string, extension = 'csv'): { delimiter: string; rows: string[][] } {
  const layout = csvLayout(text, extension);
  const index = buildRowIndex(text, layout);
  const rows = Array.from({ length: index.count }, (_, row) => parseRow(rowText(text, index, row), layout.delimiter));
  return { delimiter: layout.delimiter, rows };
}

describe('delimiter and data start', () => {
  test.each([
    ['a .tsv with a sep line uses its character', 'sep=;\na;b\n1;2\n', 'tsv', ';', [['a', 'b'], ['1', '2']]],
    ['the sep line in any case, with trailing space and CRLF', 'SEP=|  \r\na|b\r\n', 'csv', '|', [['a', 'b']]],
    ['a byte-order mark is skipped', '\ufeffsep=;\nx;y\n', 'csv', ';', [['x', 'y']]],
    ['a byte-order mark stays out of the first field', '\ufeffname,age\n', 'csv', ',', [['name', 'age']]],
    ['two semicolons beat one comma', 'a;b,c;d\n', 'csv', ';', [['a', 'b,c', 'd']]],
    ['none of the three gives the comma', 'single\nline\n', 'csv', ',', [['single'], ['line']]],
    ['ties go to the comma before the tab', 'a,b\tc\n', 'csv', ',', [['a', 'b\tc']]],
    ['delimiters inside quotes are not counted', '"x;y;z",b,c\n', 'csv', ',', [['x;y;z', 'b', 'c']]],
    ['a .tsv without a sep line uses the tab', 'a,b\tc\n', 'tsv', '\t', [['a,b', 'c']]],
  ])('%s', (_name, text, extension, delimiter, rows) => {
    expect(table(text, extension)).toEqual({ delimiter, rows });
  });
});

describe('rows and fields', () => {
  test.each([
    ['a quoted line break stays in its row', 'h1,h2\n"two\nlines",x\nlast,y\n', [['h1', 'h2'], ['two\nlines', 'x'], ['last', 'y']]],
    ['a quote inside an unquoted field opens nothing', 'a,b"c\nd,e\n', [['a', 'b"c'], ['d', 'e']]],
    ['doubled quotes are one quote, text after the closing quote is kept', '"say ""hi""" there,b\n', [['say "hi" there', 'b']]],
    ['carriage returns only split rows', 'a,b\r1,2\r3,4', [['a', 'b'], ['1', '2'], ['3', '4']]],
    ['CRLF rows lose their line ends', 'a,b\r\n1,2\r\n', [['a', 'b'], ['1', '2']]],
    ['an empty row is one empty field', 'a\n\nb\n', [['a'], [''], ['b']]],
    ['trailing empty lines are dropped', 'a\nb\n\n\r\n\n', [['a'], ['b']]],
    ['an unclosed quote makes the rest one row', 'h\n"open,\nstill\nmore', [['h'], ['open,\nstill\nmore']]],
    ['ragged rows keep their own lengths', 'a,b,c\n1\n1,2,3,4\n', [['a', 'b', 'c'], ['1'], ['1', '2', '3', '4']]],
    ['empty text has no rows', '', []],
  ])('%s', (_name, text, rows) => {
    expect(table(text).rows).toEqual(rows);
  });

  test('the index grows past its first size', () => {
    const text = 'h\n' + 'x\n'.repeat(5000);
    const index = buildRowIndex(text, csvLayout(text, 'csv'));
    expect(index.count).toBe(5001);
    expect(rowText(text, index, 5000)).toBe('x\n');
  });
});

describe('pages', () => {
  test('2,500 body rows give three pages', () => {
    expect(rowPages(2500)).toEqual([
      { start: 0, end: 1000 },
      { start: 1000, end: 2000 },
      { start: 2000, end: 2500 },
    ]);
  });

  test.each([
    [2000, 2500, 2000],
    [2000, 1500, 1000],
    [1000, 1000, 0],
    [3000, 0, 0],
  ])('page start %i with %i body rows is clamped to %i', (start, rows, clamped) => {
    expect(clampPageStart(start, rows)).toBe(clamped);
  });
});

describe('column widths', () => {
  test('measured widths get padding and stay between 64 and 320 px', () => {
    const measure = (text: string) => text.length * 10;
    expect(columnWidths(['a', 'b'.repeat(20), 'c'.repeat(100)], [['', '', '', 'x']], measure)).toEqual([64, 230, 320, 64]);
  });

  test('without measurement, wide characters count 13 px and others 8 px', () => {
    expect(estimateWidth('ab表格')).toBe(42);
    expect(columnWidths(['表格表格表格'], [], () => null)).toEqual([108]);
  });

  test('only the first 60 characters and the first 200 rows are measured', () => {
    const seen: string[] = [];
    const rows = Array.from({ length: 300 }, (_, i) => [String(i)]);
    columnWidths(['x'.repeat(90)], rows, (text) => (seen.push(text), 1));
    expect(seen).toHaveLength(201);
    expect(seen[0]).toHaveLength(60);
  });
});
