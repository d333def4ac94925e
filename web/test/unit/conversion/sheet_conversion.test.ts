import * as XLSX from 'xlsx-js-style';
import { describe, expect, test } from 'vitest';
import { delimitedTextCopy } from '../../../src/conversion/delimited_text_copy';
import { jsonToYaml } from '../../../src/conversion/json_convert';
import type { WorkerLike } from '../../../src/workers/run_worker';
import { EMPTY_WORKBOOK, hardenWorkbook } from '../../../src/workers/sheet/hardened_workbook';
import { isTabularJson } from '../../../src/workers/sheet/json_rows';
import { numericValue } from '../../../src/workers/sheet/numeric_text';
import { convertSheet, type SheetSource, type SheetTarget } from '../../../src/workers/sheet/sheet_conversions';
import { convertSheetInWorker, SHEET_TIMED_OUT, SHEET_TOO_LARGE } from '../../../src/workers/sheet/sheet_worker';
import { xlsx } from '../../support/workbook_files';

const workbookOf = (bytes: Uint8Array) => XLSX.read(bytes, { type: 'array', cellNF: true });
const firstSheetOf = (bytes: Uint8Array) => {
  const workbook = workbookOf(bytes);
  return workbook.Sheets[workbook.SheetNames[0]!]!;
};

describe('numeric text', () => {
  const cases: [string, number | null][] = [
    ['00123', null],
    ['-12.50', -12.5],
    ['0', 0],
    ['0.5', 0.5],
    ['123456789012345', 123456789012345],
    ['1234567890123456', null],
    ['-0.000000000000001', -0.000000000000001],
    ['1e5', null],
    ['+1', null],
    ['1.', null],
    [' 1', null],
    ['', null],
  ];
  test.each(cases)('%j', (text, value) => {
    expect(numericValue(text)).toBe(value);
  });
});

describe('delimited text to a workbook', () => {
  test('codes keep their zeros, decimals become numbers, 16 digits stay text', () => {
    const bytes = convertSheet({ kind: 'delimited', text: 'code,amount,id\n00123,-12.50,1234567890123456\n' }, 'xlsx') as Uint8Array;
    const workbook = workbookOf(bytes);
    expect(workbook.SheetNames).toEqual(['Sheet1']);
    const sheet = workbook.Sheets.Sheet1!;
    expect(sheet.A2).toMatchObject({ t: 's', v: '00123' });
    expect(sheet.B2).toMatchObject({ t: 'n', v: -12.5 });
    expect(sheet.C2).toMatchObject({ t: 's', v: '1234567890123456' });
    expect(sheet.A2!.z).toBe('@');
  });

  test('tab-separated text is split at the tabs', () => {
    const sheet = firstSheetOf(convertSheet({ kind: 'delimited', text: 'a\tb,c\n1\t2\n' }, 'xlsx') as Uint8Array);
    expect(sheet.B1).toMatchObject({ v: 'b,c' });
    expect(sheet.B2).toMatchObject({ v: 2 });
  });

  test('as JSON and as an HTML table', () => {
    const text = 'name,count\n"Smith, J",007\n';
    expect(JSON.parse(convertSheet({ kind: 'delimited', text }, 'json') as string)).toEqual([{ name: 'Smith, J', count: '007' }]);
    expect(convertSheet({ kind: 'delimited', text }, 'html')).toMatch(/^<table>.*Smith, J.*<\/table>$/s);
  });
});

describe('JSON tables', () => {
  test('records are flattened into dotted keys; arrays become JSON text', () => {
    expect(convertSheet({ kind: 'json', text: '[{"a":{"b":1},"c":[1,2]}]' }, 'csv')).toBe('a.b,c\n1,"[1,2]"');
  });

  test('keys in first-seen order; empty records become JSON text', () => {
    expect(convertSheet({ kind: 'json', text: '[{"x":1,"e":{}},{"y":2,"x":3}]' }, 'csv')).toBe('x,e,y\n1,{},\n3,,2');
  });

  const tabular: [string, boolean][] = [
    ['[{"a":1},{"b":2}]', true],
    ['{"a":1}', false],
    ['[]', false],
    ['[{"a":1},null]', false],
    ['[{"a":1},[1]]', false],
    ['[1,2]', false],
    ['not json', false],
  ];
  test.each(tabular)('%s tabular: %s', (text, expected) => {
    expect(isTabularJson(text)).toBe(expected);
  });

  test('YAML with an indent of 2 and no references', () => {
    const shared = '{"k":[1,2]}';
    expect(jsonToYaml(`{"a":${shared},"b":${shared}}`)).toBe('a:\n  k:\n    - 1\n    - 2\nb:\n  k:\n    - 1\n    - 2\n');
    expect(() => jsonToYaml('{oops')).toThrow(SyntaxError);
  });
});

describe('workbooks to text', () => {
  const book = xlsx({ sheets: [['Data', [['name', 'n', 'name'], ['a', 1], [null, 2, 'z']]], ['Second', [['ignored']]]] });
  const cases: [SheetTarget, string][] = [
    ['csv', 'name,n,name\na,1,\n,2,z'],
    ['tab', 'name\tn\tname\na\t1\t\n\t2\tz'],
    ['json', JSON.stringify([{ name: 'a', n: 1, name_1: null }, { name: null, n: 2, name_1: 'z' }], null, 2)],
  ];
  test.each(cases)('the first sheet as %s', (target, expected) => {
    expect(convertSheet({ kind: 'workbook', bytes: book }, target)).toBe(expected);
  });

  test('a workbook without sheets', () => {
    expect(() => convertSheet({ kind: 'workbook', bytes: xlsx({ sheets: [] }) }, 'csv')).toThrow(EMPTY_WORKBOOK);
  });

  test('HTML a cell carries is not trusted; its text is', () => {
    const sheet = XLSX.utils.aoa_to_sheet([['x']]);
    sheet.A1!.h = '<img src=x onerror=alert(1)>';
    const bytes = XLSX.write({ SheetNames: ['S'], Sheets: { S: sheet } }, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer;
    expect(convertSheet({ kind: 'workbook', bytes: new Uint8Array(bytes) }, 'html')).not.toContain('<img');
  });
});

describe('crafted keys', () => {
  const prototypeNames = () => Object.getOwnPropertyNames(Object.prototype).sort();

  test('a workbook full of "__proto__" keys leaves Object.prototype clean and keeps the column', () => {
    const before = prototypeNames();
    const bytes = xlsx({
      sheets: [['Sheet1', [['__proto__', 'constructor'], [1, 'x']]]],
      definedNames: { __proto__: 'Sheet1!$A$1' },
      customProperties: { __proto__: 'polluted', polluted: 'yes' },
    });
    const json = convertSheet({ kind: 'workbook', bytes }, 'json') as string;
    expect(prototypeNames()).toEqual(before);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(json).toContain('"__proto__": 1');
    expect(json).toContain('"constructor": "x"');
  });

  test('a sheet named "__proto__" is dropped, not followed', () => {
    expect(() => convertSheet({ kind: 'workbook', bytes: xlsx({ sheets: [['__proto__', [['a']]]] }) }, 'csv')).toThrow(EMPTY_WORKBOOK);
  });

  test('hardened records have no prototype and no own "__proto__" key', () => {
    const parsed = JSON.parse('{"SheetNames":["S","__proto__"],"Sheets":{"S":{"__proto__":{"x":1},"A1":{"t":"s","v":"a"}},"__proto__":{}},"__proto__":{"y":2}}');
    const safe = hardenWorkbook(parsed);
    for (const record of [safe, safe.Sheets, safe.Sheets.S!]) {
      expect(Object.getPrototypeOf(record)).toBeNull();
      expect(Object.hasOwn(record, '__proto__')).toBe(false);
    }
    expect(safe.SheetNames).toEqual(['S']);
    expect(safe.Sheets.S!.A1).toEqual({ t: 's', v: 'a' });
  });

  test('JSON rows with a "__proto__" key keep it as a column', () => {
    expect(convertSheet({ kind: 'json', text: '[{"__proto__":{"polluted":1},"b":2}]' }, 'csv')).toBe('__proto__.polluted,b\n1,2');
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});

describe('the sheet worker', () => {
  // A worker that never answers, as one stuck on a crafted file.
  const stuck = () => {
    const worker = { onmessage: null, onerror: null, postMessage() {}, terminate() { worker.terminated = true; }, terminated: false };
    return worker;
  };
  const source: SheetSource = { kind: 'delimited', text: 'a,b' };

  test('a worker that does not answer in time is ended with a clear error', async () => {
    const worker = stuck();
    await expect(convertSheetInWorker(source, 'csv', { answerMs: 20, worker: () => worker as WorkerLike })).rejects.toThrow(SHEET_TIMED_OUT);
    expect(worker.terminated).toBe(true);
  });

  test('input over the size cap never reaches a worker', async () => {
    let started = false;
    const make = () => {
      started = true;
      return stuck() as WorkerLike;
    };
    await expect(convertSheetInWorker({ kind: 'workbook', bytes: new Uint8Array(11) }, 'csv', { maxBytes: 10, worker: make })).rejects.toThrow(SHEET_TOO_LARGE);
    expect(started).toBe(false);
  });

  test('cancelling ends the worker', async () => {
    const worker = stuck();
    const abort = new AbortController();
    const running = convertSheetInWorker(source, 'csv', { signal: abort.signal, worker: () => worker as WorkerLike });
    abort.abort(new Error('cancelled'));
    await expect(running).rejects.toThrow('cancelled');
    expect(worker.terminated).toBe(true);
  });
});

describe('delimited text saved again', () => {
  const cases: [string, string, Parameters<typeof delimitedTextCopy>[1], string][] = [
    ['a GB18030 file gets a byte-order mark', '名称,数量\n', 'GB18030', '\uFEFF名称,数量\n'],
    ['a UTF-16 file too', 'a,b\n', 'UTF-16LE', '\uFEFFa,b\n'],
    ['a UTF-8 file stays as it is', 'a,b\n', 'UTF-8', 'a,b\n'],
    ['a mark is never doubled', '\uFEFFa,b\n', 'GB18030', '\uFEFFa,b\n'],
  ];
  test.each(cases)('%s', (_name, text, encoding, expected) => {
    expect(delimitedTextCopy(text, encoding)).toBe(expected);
  });
});
