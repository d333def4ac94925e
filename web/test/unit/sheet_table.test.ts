import { beforeAll, describe, expect, test } from 'vitest';
import type { WorkSheet } from 'xlsx-js-style';
import { richTextRuns } from '../../src/views/sheet/rich_text_runs';
import { buildSheetTable } from '../../src/views/sheet/sheet_table';
import { installPageDom } from '../support/node_page_dom';

beforeAll(installPageDom);

const table = (sheet: WorkSheet, windowStart = 0, rowLimit = 1_000) => buildSheetTable(document, { sheet, model: null, windowStart, rowLimit });
const texts = (element: Element, selector: string) => [...element.querySelectorAll(selector)].map((each) => each.textContent);

describe('the table of a window', () => {
  test('the header row is the first visible row, in the first window only', () => {
    const sheet = { A1: { t: 'n', v: 1 }, A2: { t: 'n', v: 2 }, A3: { t: 'n', v: 3 }, '!rows': [{ hidden: true }] } as unknown as WorkSheet;
    expect(texts(table(sheet).table, 'thead th')).toEqual(['2']);
    expect(table(sheet).table.querySelectorAll('tr[data-row-hidden="true"]')).toHaveLength(1);
    const later = table(sheet, 2, 1).table;
    expect(later.querySelector('thead')).toBeNull();
    expect(texts(later, 'tbody td')).toEqual(['3']);
  });

  test('a merged range spans from its top-left cell and hides the others', () => {
    const sheet = { A1: { t: 's', v: 'big' }, B1: { t: 's', v: 'gone' }, A3: { t: 's', v: 'x' }, '!merges': [{ s: { r: 0, c: 0 }, e: { r: 1, c: 1 } }] } as unknown as WorkSheet;
    const built = table(sheet).table;
    const corner = built.querySelector<HTMLTableCellElement>('[data-addr="A1"]')!;
    expect([corner.rowSpan, corner.colSpan]).toEqual([2, 2]);
    expect(built.querySelector('[data-addr="B1"]')).toBeNull();
    expect(built.querySelector('[data-addr="B2"]')).toBeNull();
  });

  test.each([
    ['an https link opens outside', 'https://example.org/', 'a[target="_blank"][rel="noopener noreferrer"]'],
    ['a mailto link', 'mailto:a@example.org', 'a'],
    ['a place in the workbook', '#Sheet2!A1', 'span.sheet-link'],
  ])('%s', (_, target, selector) => {
    const built = table({ A1: { t: 's', v: 'go', l: { Target: target } } } as unknown as WorkSheet).table;
    expect(built.querySelector(`[data-addr="A1"] ${selector}`)?.textContent).toBe('go');
  });

  test('a javascript: link is plain text', () => {
    const built = table({ A1: { t: 's', v: 'go', l: { Target: 'javascript:alert(1)' } } } as unknown as WorkSheet).table;
    expect(built.querySelector('[data-addr="A1"] a')).toBeNull();
    expect(built.querySelector('[data-addr="A1"]')!.textContent).toBe('go');
  });

  test('text, formulas, notes and numbers', () => {
    const sheet = {
      A1: { t: 'n', v: 0, f: 'B1-B1' },
      A2: { t: 's', v: 'two\nlines', c: [{ a: 'Ann', t: 'check' }] },
      A3: { t: 'n', v: 5, w: '5.00' },
    } as unknown as WorkSheet;
    const built = table(sheet).table;
    const cell = (address: string) => built.querySelector<HTMLElement>(`[data-addr="${address}"]`)!;
    expect([cell('A1').textContent, cell('A1').className, cell('A1').title]).toEqual(['=B1-B1', 'num has-formula', '=B1-B1']);
    expect([cell('A2').querySelectorAll('br').length, cell('A2').className, cell('A2').title]).toEqual([1, 'has-note', 'Ann: check']);
    expect(cell('A3').textContent).toBe('5.00');
  });

  test('more than 100 columns are cut and the table says so', () => {
    const built = table({ A1: { t: 'n', v: 1 }, DA1: { t: 'n', v: 2 } } as unknown as WorkSheet);
    expect(built.truncated).toBe(true);
    expect(built.table.querySelectorAll('col')).toHaveLength(100);
  });
});

describe('rich text runs', () => {
  test.each([
    ['plain text has no runs', '<t>hi</t>', null],
    ['bold and coloured runs', '<r><rPr><b/><color rgb="FFFF0000"/></rPr><t>red</t></r><r><t xml:space="preserve"> plain</t></r>', [{ text: 'red', css: 'font-weight:600;color:#FF0000' }, { text: ' plain', css: '' }]],
    ['a font name cleaned', '<r><rPr><rFont val="Evil;}body{x"/></rPr><t>a</t></r>', [{ text: 'a', css: 'font-family:"Evilbodyx"' }]],
    ['unreadable runs', '<r><t>open', null],
  ])('%s', (_, xml, runs) => {
    expect(richTextRuns(xml)).toEqual(runs);
  });
});
