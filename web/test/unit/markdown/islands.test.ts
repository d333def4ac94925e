// @vitest-environment jsdom
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import {
  advancedTableFromGfmRows, advancedTableLosses, advancedTableToGfm, findAdvancedTables, parseAdvancedTable, serializeAdvancedTable,
  stripAdvancedTables, type AdvancedTableModel,
} from '../../../src/markdown/advanced_table.ts';
import {
  buildLayout, distributeBlocks, findLayouts, layoutBlocks, parseLayout, presetWidths, serializeLayout, unwrapLosses, type LayoutBlock,
} from '../../../src/markdown/layout_columns.ts';
import { parseRichBlock } from '../../../src/markdown/rich_block.ts';
import { escapeText } from '../../../src/markdown/rich_text_escaping.ts';
import { equalWidths } from '../../../src/markdown/width_rules.ts';

const paragraph = (text: string): LayoutBlock => ({ kind: 'paragraph', html: `<p>${escapeText(text)}</p>` });
const cell = (text: string, extra: Partial<AdvancedTableModel['head'][0]['cells'][0]> = {}) => ({ colspan: 1, rowspan: 1, blocks: [paragraph(text)], ...extra });
const table = (widths: number[], head: string, body: string) =>
  `<table data-tiru-table="1"><colgroup>${widths.map((width) => `<col data-tiru-width="${width}">`).join('')}</colgroup><thead>${head}</thead><tbody>${body}</tbody></table>`;
const twoColumns = (head = '<tr><th><p>a</p></th><th><p>b</p></th></tr>', body = '<tr><td><p>1</p></td><td><p>2</p></td></tr>', widths = [5000, 5000]) => table(widths, head, body);

describe('advanced table islands', () => {
  it.each([
    ['widths 5000 and 5000', twoColumns(), null],
    ['widths summing to 9999', twoColumns(undefined, undefined, [5000, 4999]), 'invalid advanced table'],
    ['a zero width', twoColumns(undefined, undefined, [0, 10000]), 'invalid advanced table'],
    ['a width with a leading zero', twoColumns(undefined, undefined, [5000, 5000]).replace('"5000"', '"05000"'), 'invalid advanced table'],
    ['head cell reaching below a one-row head', twoColumns('<tr><th rowspan="2"><p>a</p></th><th><p>b</p></th></tr>'), 'invalid advanced table'],
    ['a body slot left uncovered', twoColumns(undefined, '<tr><td><p>1</p></td></tr>'), 'invalid advanced table'],
    ['merged body cells', twoColumns(undefined, '<tr><td colspan="2"><p>1</p></td></tr>'), null],
    ['a comment between rows', twoColumns(undefined, '<tr><td><p>1</p></td><td><p>2</p></td></tr><!-- x -->'), 'malformed advanced table source'],
    ['a literal > in cell text', twoColumns(undefined, '<tr><td><p>1 > 0</p></td><td><p>2</p></td></tr>'), 'malformed advanced table source'],
    ['bare text in a cell', twoColumns(undefined, '<tr><td>1</td><td><p>2</p></td></tr>'), 'invalid advanced table'],
    ['a script tag', twoColumns(undefined, '<tr><td><script>x</script></td><td><p>2</p></td></tr>'), 'malformed advanced table source'],
    ['an unknown background', twoColumns(undefined, '<tr><td data-tiru-cell-bg="teal"><p>1</p></td><td><p>2</p></td></tr>'), 'invalid advanced table'],
    ['a span of 101', twoColumns(undefined, '<tr><td colspan="101"><p>1</p></td></tr>'), 'invalid advanced table'],
    ['two tables', `${twoColumns()}${twoColumns()}`, 'malformed advanced table source'],
  ])('%s', (_name, source, error) => {
    const result = parseAdvancedTable(source);
    expect(result.ok ? null : result.error).toBe(error);
  });

  it('serialises in its exact source form and reads back identical', () => {
    const model: AdvancedTableModel = {
      version: 1,
      widths: [3334, 3333, 3333],
      head: [{ cells: [cell('a'), cell('b', { colspan: 2 })] }],
      body: [{ cells: [cell('1', { rowspan: 2, background: 'mint' }), cell('2'), cell('3')] }, { cells: [cell('4'), cell('5')] }],
    };
    const source = serializeAdvancedTable(model);
    expect(source).toBe(
      [
        '<table data-tiru-table="1">',
        '  <colgroup>',
        '    <col data-tiru-width="3334">',
        '    <col data-tiru-width="3333">',
        '    <col data-tiru-width="3333">',
        '  </colgroup>',
        '  <thead>',
        '    <tr><th><p>a</p></th><th colspan="2"><p>b</p></th></tr>',
        '  </thead>',
        '  <tbody>',
        '    <tr><td rowspan="2" data-tiru-cell-bg="mint"><p>1</p></td><td><p>2</p></td><td><p>3</p></td></tr>',
        '    <tr><td><p>4</p></td><td><p>5</p></td></tr>',
        '  </tbody>',
        '</table>',
      ].join('\n'),
    );
    const parsed = parseAdvancedTable(source);
    expect(parsed.ok && parsed.model).toEqual(model);
    expect(advancedTableLosses(model)).toEqual(['merged-cells', 'cell-backgrounds']);
    expect(advancedTableLosses({ ...model, widths: [5000, 2500, 2500] })).toEqual(['column-widths', 'merged-cells', 'cell-backgrounds']);
  });

  it('refuses to serialise an invalid model', () => {
    expect(() => serializeAdvancedTable({ version: 1, widths: [5000, 4999], head: [], body: [] })).toThrow('Cannot serialize invalid advanced table model');
  });

  it('finds islands in Markdown, and fails on an unbalanced one', () => {
    const markdown = `Intro\n\n${twoColumns()}\n\n<table><tr><td>plain</td></tr></table>\n`;
    const found = findAdvancedTables(markdown);
    expect(found.ok && found.islands.map((island) => island.source)).toEqual([twoColumns()]);
    expect(stripAdvancedTables(markdown)).toEqual({ ok: true, text: 'Intro\n\n\n\n<table><tr><td>plain</td></tr></table>\n', removed: 1 });
    expect(findAdvancedTables('<table data-tiru-table="1"><tr>').ok).toBe(false);
  });

  it.each([
    ['header only', [['a', 'b']], 'not-gfm-table'],
    ['ragged rows', [['a', 'b'], ['1']], 'invalid-grid'],
  ])('GFM conversion refuses %s', (_name, rows, reason) => {
    expect(advancedTableFromGfmRows(rows)).toEqual({ ok: false, reason });
  });

  it('a three-column GFM table gets widths 3334, 3333, 3333 and converts back losslessly', () => {
    const converted = advancedTableFromGfmRows([['a', 'b', 'c'], ['1', '2', '3']]);
    expect(converted.ok && converted.model.widths).toEqual([3334, 3333, 3333]);
    if (!converted.ok) return;
    expect(advancedTableLosses(converted.model)).toEqual([]);
    expect(advancedTableToGfm(converted.model)).toEqual({ kind: 'table', header: ['a', 'b', 'c'], body: [['1', '2', '3']] });
  });

  it('two head rows convert to one paragraph per block', () => {
    const model: AdvancedTableModel = { version: 1, widths: [10000], head: [{ cells: [cell('h1')] }, { cells: [cell('h2')] }], body: [{ cells: [cell('b')] }] };
    expect(advancedTableToGfm(model)).toEqual({ kind: 'paragraphs', paragraphs: ['h1', 'h2', 'b'] });
    expect(advancedTableLosses(model)).toEqual(['complex-blocks']);
  });
});

const section = (index: number, inner: string) => `<section data-tiru-column="${index}">${inner}</section>`;
const layoutSource = (columns: number, widths: string, sections: string) => `<div data-tiru-layout="1" data-tiru-columns="${columns}" data-tiru-widths="${widths}">${sections}</div>`;

describe('layout islands', () => {
  it.each([
    ['two columns', layoutSource(2, '5000,5000', section(0, '<p>a</p>') + section(1, '<hr>')), null],
    ['two widths with three sections', layoutSource(3, '6000,4000', section(0, '<p>a</p>') + section(1, '<p>b</p>') + section(2, '<p>c</p>')), 'invalid persistent layout geometry'],
    ['one column', layoutSource(1, '10000', section(0, '<p>a</p>')), 'invalid persistent layout column count'],
    ['four columns', layoutSource(4, '2500,2500,2500,2500', ''), 'invalid persistent layout column count'],
    ['sections numbered 1, 0', layoutSource(2, '5000,5000', section(1, '<p>a</p>') + section(0, '<p>b</p>')), 'invalid persistent layout column'],
    ['an empty section', layoutSource(2, '5000,5000', section(0, '') + section(1, '<p>b</p>')), 'empty persistent layout column'],
    ['an h1', layoutSource(2, '5000,5000', section(0, '<h1>a</h1>') + section(1, '<p>b</p>')), 'malformed persistent layout source'],
    ['a bare text block', layoutSource(2, '5000,5000', section(0, '<div>a</div>') + section(1, '<p>b</p>')), 'unsupported persistent layout block'],
    ['a video', layoutSource(2, '5000,5000', section(0, '<video src="a.mp4"></video>') + section(1, '<p>b</p>')), 'malformed persistent layout source'],
    ['a comment', layoutSource(2, '5000,5000', section(0, '<!-- x --><p>a</p>') + section(1, '<p>b</p>')), 'malformed persistent layout source'],
    ['an extra attribute', layoutSource(2, '5000,5000', section(0, '<p>a</p>') + section(1, '<p>b</p>')).replace('<div ', '<div class="x" '), 'invalid persistent layout container'],
  ])('%s', (_name, source, error) => {
    const result = parseLayout(source);
    expect(result.ok ? null : result.error).toBe(error);
  });

  it.each([
    [1000, true],
    [1001, false],
  ])('%i blocks in all columns accepted: %s', (count, accepted) => {
    const blocks = Array.from({ length: count }, (_, index) => paragraph(String(index)));
    const model = buildLayout(distributeBlocks(blocks, 2));
    expect(model !== null).toBe(accepted);
    const source = layoutSource(2, '5000,5000', section(0, blocks.slice(0, 501).map((block) => block.html).join('')) + section(1, blocks.slice(501).map((block) => block.html).join('')));
    const parsed = parseLayout(source);
    expect(parsed.ok ? null : parsed.error).toBe(accepted ? null : 'invalid persistent layout model');
  }, 30_000);

  it('an advanced table inside a layout is indented and re-read identical', () => {
    const tableSource = serializeAdvancedTable({ version: 1, widths: [10000], head: [{ cells: [cell('h')] }], body: [{ cells: [cell('b')] }] });
    const model = buildLayout([[paragraph('left'), { kind: 'advanced-table', html: tableSource }], [paragraph('right')]], presetWidths('left-wide', 2))!;
    const source = serializeLayout(model);
    expect(source.split('\n').slice(0, 5)).toEqual([
      '<div data-tiru-layout="1" data-tiru-columns="2" data-tiru-widths="6000,4000">',
      '  <section data-tiru-column="0">',
      '    <p>left</p>',
      '    <table data-tiru-table="1">',
      '      <colgroup>',
    ]);
    const parsed = parseLayout(source);
    expect(parsed.ok && parsed.model).toEqual(model);
    expect(layoutBlocks(model).map((block) => block.kind)).toEqual(['paragraph', 'advanced-table', 'paragraph']);
    expect(unwrapLosses(model)).toEqual(['column-structure', 'column-widths']);
  });

  it('code with a blank line keeps its text through a layout save and re-read', () => {
    const code = parseRichBlock('<pre><code>one\n\n  two</code></pre>')!;
    const model = buildLayout([[code], [paragraph('x')]])!;
    const once = parseLayout(serializeLayout(model));
    expect(once.ok && serializeLayout(once.model)).toBe(serializeLayout(model));
    expect(findLayouts(`text\n\n${serializeLayout(model)}\n`)).toMatchObject({ ok: true, islands: [{ source: serializeLayout(model) }] });
  });

  it('still reads code written with literal line breaks', () => {
    const parsed = parseLayout(layoutSource(2, '5000,5000', section(0, '<pre><code>a\n\nb</code></pre>') + section(1, '<p>b</p>')));
    expect(parsed.ok && parsed.model.columns[0]!.blocks[0]!.html).toBe('<pre><code>a&#10;&#10;b</code></pre>');
  });

  it.each([
    [5, 3, [2, 2, 1]],
    [1, 2, [1, 1]],
    [0, 2, [1, 1]],
  ])('%i blocks into %i columns', (count, columns, sizes) => {
    const result = distributeBlocks(Array.from({ length: count }, (_, index) => paragraph(String(index))), columns);
    expect(result.map((column) => column.length)).toEqual(sizes);
  });

  it.each([
    ['equal', 3, [3334, 3333, 3333]],
    ['left-wide', 3, [5000, 2500, 2500]],
    ['right-wide', 2, [4000, 6000]],
  ] as const)('preset %s for %i columns', (preset, columns, widths) => {
    expect(presetWidths(preset, columns)).toEqual(widths);
  });
});

const islandText = fc.string({ unit: fc.constantFrom('a', ' ', '&', '<', '>', '"', '\n', '\r', '中') });
const token = fc.constantFrom(undefined, 'red', 'sky');

describe('generated islands', () => {
  it('tables read back as themselves', () => {
    fc.assert(
      fc.property(fc.array(fc.tuple(islandText, token), { minLength: 1, maxLength: 4 }), fc.integer({ min: 1, max: 3 }), (cells, columns) => {
        const toCell = ([text, background]: [string, string | undefined]) => cell(text, background ? { background } : {});
        const row = (offset: number) => ({ cells: Array.from({ length: columns }, (_, index) => toCell(cells[(offset + index) % cells.length]!)) });
        const model: AdvancedTableModel = { version: 1, widths: equalWidths(columns), head: [row(0)], body: [row(1), row(2)] };
        const parsed = parseAdvancedTable(serializeAdvancedTable(model));
        expect(parsed.ok && parsed.model).toEqual(model);
      }),
      { numRuns: 60 },
    );
  });

  it('layouts read back as themselves', () => {
    fc.assert(
      fc.property(fc.array(islandText, { maxLength: 6 }), fc.constantFrom(2, 3), (texts, columns) => {
        const blocks: LayoutBlock[] = texts.map((text, index) => (index % 3 === 2 ? parseRichBlock(`<pre><code>${escapeText(text)}</code></pre>`)! : paragraph(text)));
        const model = buildLayout(distributeBlocks(blocks, columns))!;
        const parsed = parseLayout(serializeLayout(model));
        expect(parsed.ok && parsed.model).toEqual(model);
      }),
      { numRuns: 60 },
    );
  });

  it('mutated islands never throw', () => {
    const tableSource = twoColumns();
    const layout = layoutSource(2, '5000,5000', section(0, '<p>a</p>') + section(1, tableSource));
    fc.assert(
      fc.property(fc.string(), fc.nat(), (noise, at) => {
        for (const source of [tableSource, layout]) {
          const position = at % (source.length + 1);
          const mutated = source.slice(0, position) + noise + source.slice(position);
          expect(() => parseAdvancedTable(mutated)).not.toThrow();
          expect(() => parseLayout(mutated)).not.toThrow();
        }
      }),
      { numRuns: 80 },
    );
  });
});
