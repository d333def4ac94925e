// @vitest-environment jsdom
// The advanced table node through the real editor: read, written back, upgraded from a GFM
// table and downgraded again.
import type { Node } from '@milkdown/kit/prose/model';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { parseAdvancedTable, serializeAdvancedTable, type AdvancedTableModel } from '../../../src/markdown/advanced_table.ts';
import { ADVANCED_TABLE } from '../../../src/markdown/editor/advanced_table_node.ts';
import { advancedToGfm, gfmTableModel, gfmToAdvanced } from '../../../src/markdown/editor/advanced_table_convert.ts';
import { clipboardText } from '../../../src/markdown/editor/clipboard_text.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { RoundTripSession } from '../../../src/markdown/round_trip_session.ts';
import { load, openEditor, textPosition, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const island = (cells: string[][], widths = cells[0]!.map(() => Math.floor(10000 / cells[0]!.length))): string => {
  widths[0]! += 10000 - widths.reduce((a, b) => a + b, 0);
  const row = (tag: string, texts: string[]) => `    <tr>${texts.map((text) => `<${tag}>${text}</${tag}>`).join('')}</tr>`;
  return ['<table data-tiru-table="1">', '  <colgroup>', ...widths.map((width) => `    <col data-tiru-width="${width}">`), '  </colgroup>',
    '  <thead>', row('th', cells[0]!), '  </thead>', '  <tbody>', ...cells.slice(1).map((texts) => row('td', texts)), '  </tbody>', '</table>'].join('\n');
};

function firstOf(name: string): { pos: number; nodeSize: number; node: Node } {
  let found: { pos: number; nodeSize: number; node: Node } | null = null;
  kit.view.state.doc.descendants((node, pos) => {
    if (!found && node.type.name === name) found = { pos, nodeSize: node.nodeSize, node };
    return !found;
  });
  if (!found) throw new Error(`no ${name}`);
  return found;
}

const topTypes = () => {
  const names: string[] = [];
  kit.view.state.doc.forEach((node) => names.push(node.type.name));
  return names;
};

describe('reading and writing', () => {
  const TABLE = island([['<p>a</p>', '<p>b</p>'], ['<p><strong>1</strong></p>', '<p>2</p><ul><li><p>x</p></li></ul>']], [6000, 4000]);

  it('an island is one node and is written back as it was', () => {
    const markdown = `# T\n\n${TABLE}\n\nafter\n`;
    load(kit, markdown);
    expect(topTypes()).toEqual(['heading', ADVANCED_TABLE, 'paragraph']);
    expect(firstOf(ADVANCED_TABLE).node.attrs.model.widths).toEqual([6000, 4000]);
    expect(written(kit)).toBe(markdown);
  });

  it.each([
    ['an invalid island', TABLE.replace('6000', '6001')],
    ['an island with a comment', TABLE.replace('  <thead>', '  <!-- c -->\n  <thead>')],
    ['a plain HTML table', '<table><tr><td>x</td></tr></table>'],
  ])('%s stays raw HTML', (_name, source) => {
    load(kit, `${source}\n\nafter\n`);
    expect(topTypes()).not.toContain(ADVANCED_TABLE);
  });

  it('an island in its own spelling is kept as it was when another block is edited', () => {
    const spelled = TABLE.replace('<strong>1</strong>', '<b>1</b>').replaceAll('\n    <tr>', '\n<tr>');
    const markdown = `${spelled}\n\nafter\n`;
    load(kit, markdown);
    const session = new RoundTripSession(markdown);
    session.markReady(written(kit));
    const { view } = kit;
    view.dispatch(view.state.tr.insertText('!', textPosition(view.state.doc, 'after') + 'after'.length));
    expect(session.next(written(kit)).markdown).toBe(`${spelled}\n\nafter!\n`);
  });

  it('copies as tab-separated text', () => {
    load(kit, `${TABLE}\n`);
    expect(clipboardText(kit.view.state.doc.content)).toBe('a\tb\n1\t2 / x');
  });
});

describe('upgrade', () => {
  it('keeps the cells\' inline formatting and shares the widths equally', () => {
    load(kit, '| a | **b** | [c](https://a.example/ "t") |\n| :-: | - | - |\n| 1<br>2 | `x` | ~~y~~ |\n');
    const result = gfmToAdvanced(kit.view.state, firstOf('table'));
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    kit.view.dispatch(result.tr);
    const model = firstOf(ADVANCED_TABLE).node.attrs.model as AdvancedTableModel;
    expect(model.widths).toEqual([3334, 3333, 3333]);
    expect([...model.head, ...model.body].map((row) => row.cells.map((cell) => cell.blocks[0]!.html))).toEqual([
      ['<p>a</p>', '<p><strong>b</strong></p>', '<p><a href="https://a.example/" title="t">c</a></p>'],
      ['<p>1<br>2</p>', '<p><code>x</code></p>', '<p><s>y</s></p>'],
    ]);
    expect(written(kit)).toBe(`${serializeAdvancedTable(model)}\n`);
  });

  it('reports a lost centre or right alignment', () => {
    load(kit, '| a | b |\n| :-: | - |\n| 1 | 2 |\n');
    expect(gfmTableModel(kit.view.state, firstOf('table'))).toMatchObject({ ok: true, lostAlignment: true });
    load(kit, '| a | b |\n| :- | - |\n| 1 | 2 |\n');
    expect(gfmTableModel(kit.view.state, firstOf('table'))).toMatchObject({ ok: true, lostAlignment: false });
  });

  it.each([
    ['a formula in a cell', '| a | b |\n| - | - |\n| $x$ | 2 |\n', 'unsupported-content'],
    ['an unsafe link', '| a | b |\n| - | - |\n| [x](javascript:alert(1)) | 2 |\n', 'unsupported-content'],
  ])('%s is refused', (_name, markdown, reason) => {
    load(kit, markdown);
    expect(gfmToAdvanced(kit.view.state, firstOf('table'))).toEqual({ ok: false, reason });
  });

  it('a target that changed size is stale', () => {
    load(kit, '| a |\n| - |\n| 1 |\n');
    const target = firstOf('table');
    expect(gfmToAdvanced(kit.view.state, { pos: target.pos, nodeSize: target.nodeSize + 1 })).toEqual({ ok: false, reason: 'stale-target' });
  });
});

describe('downgrade', () => {
  it('one head row without merged cells becomes a GFM table of plain text', () => {
    load(kit, `${island([['<p><em>a</em></p>', '<p>b</p>'], ['<p>1</p><p>one</p>', '<p>2</p>']])}\n\nend\n`);
    kit.view.dispatch(advancedToGfm(kit.view.state, firstOf(ADVANCED_TABLE))!);
    expect(written(kit)).toBe('| a        | b |\n| -------- | - |\n| 1<br>one | 2 |\n\nend\n');
  });

  it('merged cells become paragraphs in visual order', () => {
    const merged = parseAdvancedTable(island([['<p>a</p>', '<p>b</p>'], ['<p>1</p>', '<p>2</p>']]));
    if (!merged.ok) throw new Error(merged.error);
    const model = { ...merged.model, body: [{ cells: [{ colspan: 2, rowspan: 1, blocks: [{ kind: 'paragraph', html: '<p>1</p>' }, { kind: 'paragraph', html: '<p>2</p>' }] }] }] };
    load(kit, `${serializeAdvancedTable(model)}\n\nend\n`);
    kit.view.dispatch(advancedToGfm(kit.view.state, firstOf(ADVANCED_TABLE))!);
    expect(written(kit)).toBe('a\n\nb\n\n1\n\n2\n\nend\n');
  });

  it('a stale target changes nothing', () => {
    load(kit, `${island([['<p>a</p>'], ['<p>1</p>']])}\n`);
    const target = firstOf(ADVANCED_TABLE);
    expect(advancedToGfm(kit.view.state, { pos: target.pos + 1, nodeSize: target.nodeSize })).toBeNull();
  });
});
