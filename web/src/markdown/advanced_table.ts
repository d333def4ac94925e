// Advanced tables: widths, merged and coloured cells and multi-block cells, kept in the
// Markdown as one HTML island.
import { isPaletteToken } from './appearance_palette.ts';
import { elementChildren, onlyAttributes, parseHtmlFragment } from './html_fragment.ts';
import { findIslands, scanIslandTags, stripIslands, type FindResult, type IslandTagRules, type StripResult } from './island_source.ts';
import { isValidRichBlock, validateRichBlock, type RichBlock } from './rich_block.ts';
import { areValidWidths, equalWidths, readPositiveInteger, sameWidths } from './width_rules.ts';

export interface AdvancedTableCell {
  colspan: number;
  rowspan: number;
  background?: string;
  blocks: RichBlock[];
}

export interface AdvancedTableRow {
  cells: AdvancedTableCell[];
}

export interface AdvancedTableModel {
  version: 1;
  widths: number[];
  head: AdvancedTableRow[];
  body: AdvancedTableRow[];
}

export type AdvancedTableParse = { ok: true; model: AdvancedTableModel } | { ok: false; error: string; source: string };

const MAX_COLUMNS = 100;
const MAX_SPAN = 100;

export const TABLE_TAG_RULES: IslandTagRules = {
  root: 'table',
  allowed: new Set('table colgroup col thead tbody tr th td p h2 h3 h4 h5 h6 ul ol li blockquote aside pre code figure img a div strong b em i s del br u span'.split(' ')),
  voids: new Set(['col', 'img', 'br']),
};

// Places each row's cells into the first free slots; false on overlap, overflow or a gap.
export function satisfiesGrid(rows: readonly AdvancedTableRow[], columns: number): boolean {
  const taken = rows.map(() => new Array<boolean>(columns).fill(false));
  for (let rowIndex = 0; rowIndex < rows.length; rowIndex += 1) {
    let column = 0;
    for (const cell of rows[rowIndex]!.cells) {
      while (column < columns && taken[rowIndex]![column]) column += 1;
      if (column >= columns || column + cell.colspan > columns || rowIndex + cell.rowspan > rows.length) return false;
      for (let r = rowIndex; r < rowIndex + cell.rowspan; r += 1) {
        for (let c = column; c < column + cell.colspan; c += 1) {
          if (taken[r]![c]) return false;
          taken[r]![c] = true;
        }
      }
      column += cell.colspan;
    }
  }
  return taken.every((row) => row.every(Boolean));
}

function isValidCell(cell: unknown): cell is AdvancedTableCell {
  if (typeof cell !== 'object' || cell === null) return false;
  const { colspan, rowspan, background, blocks } = cell as AdvancedTableCell;
  return (
    Number.isInteger(colspan) && colspan >= 1 && Number.isInteger(rowspan) && rowspan >= 1 &&
    (background === undefined || isPaletteToken(background)) &&
    Array.isArray(blocks) && blocks.length > 0 && blocks.every(isValidRichBlock)
  );
}

function isValidSection(rows: unknown, columns: number): rows is AdvancedTableRow[] {
  if (!Array.isArray(rows) || rows.length === 0) return false;
  const rowsValid = rows.every((row) => typeof row === 'object' && row !== null && Array.isArray(row.cells) && row.cells.length > 0 && row.cells.every(isValidCell));
  return rowsValid && satisfiesGrid(rows, columns);
}

export function isValidAdvancedTableModel(value: unknown): value is AdvancedTableModel {
  if (typeof value !== 'object' || value === null) return false;
  const model = value as AdvancedTableModel;
  if (model.version !== 1 || !areValidWidths(model.widths, 1, MAX_COLUMNS)) return false;
  return isValidSection(model.head, model.widths.length) && isValidSection(model.body, model.widths.length);
}

function serializeRow(row: AdvancedTableRow, cellTag: 'th' | 'td'): string {
  const cells = row.cells.map((cell) => {
    const colspan = cell.colspan !== 1 ? ` colspan="${cell.colspan}"` : '';
    const rowspan = cell.rowspan !== 1 ? ` rowspan="${cell.rowspan}"` : '';
    const background = cell.background ? ` data-tiru-cell-bg="${cell.background}"` : '';
    return `<${cellTag}${colspan}${rowspan}${background}>${cell.blocks.map((block) => block.html).join('')}</${cellTag}>`;
  });
  return `    <tr>${cells.join('')}</tr>`;
}

export function serializeAdvancedTable(model: AdvancedTableModel): string {
  if (!isValidAdvancedTableModel(model)) throw new Error('Cannot serialize invalid advanced table model');
  return [
    '<table data-tiru-table="1">',
    '  <colgroup>',
    ...model.widths.map((width) => `    <col data-tiru-width="${width}">`),
    '  </colgroup>',
    '  <thead>',
    ...model.head.map((row) => serializeRow(row, 'th')),
    '  </thead>',
    '  <tbody>',
    ...model.body.map((row) => serializeRow(row, 'td')),
    '  </tbody>',
    '</table>',
  ].join('\n');
}

class InvalidTable extends Error {}

function check(condition: boolean): asserts condition {
  if (!condition) throw new InvalidTable();
}

function readSpan(cell: Element, name: string): number {
  if (!cell.hasAttribute(name)) return 1;
  const span = readPositiveInteger(cell.getAttribute(name));
  check(span <= MAX_SPAN);
  return span;
}

function readCell(cell: Element): AdvancedTableCell {
  check(onlyAttributes(cell, ['colspan', 'rowspan', 'data-tiru-cell-bg']));
  const background = cell.getAttribute('data-tiru-cell-bg');
  check(background === null || isPaletteToken(background));
  const children = elementChildren(cell);
  check(children !== null && children.length > 0);
  const blocks = children.map((child) => {
    const result = validateRichBlock(child, 1);
    check(result.ok);
    return result.block;
  });
  return { colspan: readSpan(cell, 'colspan'), rowspan: readSpan(cell, 'rowspan'), ...(background !== null ? { background } : {}), blocks };
}

function readSection(section: Element, cellTag: string): AdvancedTableRow[] {
  check(section.attributes.length === 0);
  const rows = elementChildren(section);
  check(rows !== null && rows.length > 0);
  return rows.map((row) => {
    check(row.localName === 'tr' && row.attributes.length === 0);
    const cells = elementChildren(row);
    check(cells !== null && cells.length > 0 && cells.every((cell) => cell.localName === cellTag));
    return { cells: cells.map(readCell) };
  });
}

function readTable(table: Element): AdvancedTableModel {
  check(table.attributes.length === 1 && table.getAttribute('data-tiru-table') === '1');
  const parts = elementChildren(table);
  check(parts !== null && parts.map((part) => part.localName).join(' ') === 'colgroup thead tbody');
  const [colgroup, thead, tbody] = parts;
  check(colgroup!.attributes.length === 0);
  const cols = elementChildren(colgroup!);
  check(cols !== null && cols.length >= 1 && cols.length <= MAX_COLUMNS);
  const widths = cols.map((col) => {
    check(col.localName === 'col' && col.attributes.length === 1);
    return readPositiveInteger(col.getAttribute('data-tiru-width'));
  });
  check(areValidWidths(widths, 1, MAX_COLUMNS));
  const model: AdvancedTableModel = { version: 1, widths, head: readSection(thead!, 'th'), body: readSection(tbody!, 'td') };
  check(satisfiesGrid(model.head, widths.length) && satisfiesGrid(model.body, widths.length));
  return model;
}

export function parseAdvancedTable(source: string): AdvancedTableParse {
  const failure = (error: string): AdvancedTableParse => ({ ok: false, error, source });
  try {
    if (!scanIslandTags(source, TABLE_TAG_RULES)) return failure('malformed advanced table source');
    const fragment = parseHtmlFragment(source.trim());
    const children = elementChildren(fragment);
    if (!children || children.length !== 1 || children[0]!.localName !== 'table') return failure('expected one table');
    return { ok: true, model: readTable(children[0]!) };
  } catch (error) {
    return failure(error instanceof InvalidTable ? 'invalid advanced table' : 'advanced table parse failed');
  }
}

export function findAdvancedTables(markdown: string): FindResult {
  return findIslands(markdown, 'table', 'data-tiru-table');
}

export function stripAdvancedTables(markdown: string): StripResult {
  return stripIslands(markdown, findAdvancedTables(markdown), (source) => parseAdvancedTable(source).ok);
}

export type TableLoss = 'column-widths' | 'merged-cells' | 'cell-backgrounds' | 'complex-blocks' | 'inline-formatting';

export function advancedTableLosses(model: AdvancedTableModel): TableLoss[] {
  if (!isValidAdvancedTableModel(model)) return ['complex-blocks'];
  const cells = [...model.head, ...model.body].flatMap((row) => row.cells);
  const blocks = cells.flatMap((cell) => cell.blocks);
  const losses: TableLoss[] = [];
  if (!sameWidths(model.widths, equalWidths(model.widths.length))) losses.push('column-widths');
  if (cells.some((cell) => cell.colspan !== 1 || cell.rowspan !== 1)) losses.push('merged-cells');
  if (cells.some((cell) => cell.background !== undefined)) losses.push('cell-backgrounds');
  if (model.head.length > 1 || cells.some((cell) => cell.blocks.length > 1) || blocks.some((block) => block.kind !== 'paragraph')) losses.push('complex-blocks');
  const plain = (html: string) => html.replace(/^<p>/, '').replace(/<\/p>$/, '').replaceAll('<br>', '');
  if (blocks.some((block) => plain(block.html).includes('<'))) losses.push('inline-formatting');
  return losses;
}

export type GfmRefusal = 'not-gfm-table' | 'invalid-grid';

// A GFM table given as rows of canonical inline HTML (header row first) as an advanced table.
export function advancedTableFromGfmRows(rows: readonly (readonly string[])[]): { ok: true; model: AdvancedTableModel } | { ok: false; reason: GfmRefusal } {
  if (rows.length < 2) return { ok: false, reason: 'not-gfm-table' };
  const columns = rows[0]!.length;
  if (columns < 1 || columns > MAX_COLUMNS || rows.some((row) => row.length !== columns)) return { ok: false, reason: 'invalid-grid' };
  const toRow = (row: readonly string[]): AdvancedTableRow => ({ cells: row.map((html) => ({ colspan: 1, rowspan: 1, blocks: [{ kind: 'paragraph', html: `<p>${html}</p>` }] })) });
  const model: AdvancedTableModel = { version: 1, widths: equalWidths(columns), head: [toRow(rows[0]!)], body: rows.slice(1).map(toRow) };
  return isValidAdvancedTableModel(model) ? { ok: true, model } : { ok: false, reason: 'invalid-grid' };
}

function blockText(block: RichBlock): string {
  const fragment = parseHtmlFragment(block.html.replaceAll('<br>', '\n'));
  return fragment.textContent ?? '';
}

export type GfmContent = { kind: 'table'; header: string[]; body: string[][] } | { kind: 'paragraphs'; paragraphs: string[] };

// What an advanced table becomes as plain Markdown: a GFM table of plain cell texts when
// it has one head row and no merged cell, else one paragraph per block.
export function advancedTableToGfm(model: AdvancedTableModel): GfmContent | null {
  if (!isValidAdvancedTableModel(model)) return null;
  const cellText = (cell: AdvancedTableCell) => cell.blocks.map(blockText).join('\n');
  const merged = [...model.head, ...model.body].some((row) => row.cells.some((cell) => cell.colspan !== 1 || cell.rowspan !== 1));
  if (model.head.length === 1 && !merged) {
    return { kind: 'table', header: model.head[0]!.cells.map(cellText), body: model.body.map((row) => row.cells.map(cellText)) };
  }
  const paragraphs = [...model.head, ...model.body].flatMap((row) => row.cells.flatMap((cell) => cell.blocks.map(blockText)));
  return paragraphs.length > 0 ? { kind: 'paragraphs', paragraphs } : null;
}
