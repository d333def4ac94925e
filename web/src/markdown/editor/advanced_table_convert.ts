// One GFM table node to an advanced table node and back, each as one transaction.
import type { Mark, Node, Schema } from '@milkdown/kit/prose/model';
import type { EditorState, Transaction } from '@milkdown/kit/prose/state';
import { advancedTableFromGfmRows, advancedTableToGfm, isValidAdvancedTableModel, type AdvancedTableModel, type GfmContent } from '../advanced_table.ts';
import { controlledClose, controlledOpen, type ControlledKind } from '../controlled_tags.ts';
import { parseRichBlock } from '../rich_block.ts';
import { escapeAttribute, escapeText, isSafeReference } from '../rich_text_escaping.ts';
import { ADVANCED_TABLE } from './advanced_table_node.ts';
import { appearanceKind } from './appearance_marks.ts';
import type { TableTarget } from './gfm_table_edit.ts';

export type UpgradeRefusal = 'stale-target' | 'not-gfm-table' | 'invalid-grid' | 'unsupported-content';

const SIMPLE_MARKS: Record<string, string> = { strong: 'strong', emphasis: 'em', strike_through: 's', inlineCode: 'code' };

function wrapInMark(html: string, mark: Mark): string | null {
  const simple = SIMPLE_MARKS[mark.type.name];
  if (simple) return `<${simple}>${html}</${simple}>`;
  if (mark.type.name === 'link') {
    const href = String(mark.attrs.href ?? '');
    if (!isSafeReference(href, false)) return null;
    const title = mark.attrs.title ? ` title="${escapeAttribute(String(mark.attrs.title))}"` : '';
    return `<a href="${escapeAttribute(href)}"${title}>${html}</a>`;
  }
  const kind: ControlledKind | undefined = appearanceKind(mark.type.name);
  if (!kind) return null;
  try {
    return `${controlledOpen(kind, (mark.attrs.token as string | undefined) ?? null)}${html}${controlledClose(kind)}`;
  } catch {
    return null;
  }
}

// A cell's paragraph as canonical inline HTML; null when the cell format cannot hold it.
function inlineHtml(paragraph: Node): string | null {
  let html = '';
  for (let index = 0; index < paragraph.childCount; index += 1) {
    const child = paragraph.child(index);
    if (child.type.name === 'hardbreak') {
      html += '<br>';
      continue;
    }
    if (!child.isText) return null;
    let piece: string | null = escapeText(child.text ?? '');
    // The first mark in schema order is the outermost tag.
    for (let mark = child.marks.length - 1; mark >= 0 && piece !== null; mark -= 1) piece = wrapInMark(piece, child.marks[mark]!);
    if (piece === null) return null;
    html += piece;
  }
  const block = parseRichBlock(`<p>${html}</p>`);
  return block ? block.html.slice('<p>'.length, -'</p>'.length) : null;
}

type ModelResult = { ok: true; model: AdvancedTableModel; lostAlignment: boolean } | { ok: false; reason: UpgradeRefusal };

// The model a GFM table becomes, with whether any column was centred or right-aligned.
export function gfmTableModel(state: EditorState, target: TableTarget): ModelResult {
  const table = state.doc.nodeAt(target.pos);
  if (!table || table.nodeSize !== target.nodeSize) return { ok: false, reason: 'stale-target' };
  if (table.type.name !== 'table' || table.childCount < 2) return { ok: false, reason: 'not-gfm-table' };
  const rows: string[][] = [];
  let lostAlignment = false;
  let unsupported = false;
  table.forEach((row) => {
    const cells: string[] = [];
    row.forEach((cell) => {
      if (cell.attrs.alignment === 'center' || cell.attrs.alignment === 'right') lostAlignment = true;
      const paragraph = cell.childCount === 1 && cell.firstChild!.type.name === 'paragraph' ? cell.firstChild! : null;
      const html = paragraph ? inlineHtml(paragraph) : null;
      if (html === null) unsupported = true;
      cells.push(html ?? '');
    });
    rows.push(cells);
  });
  const columns = rows[0]!.length;
  if (columns < 1 || columns > 100 || rows.some((row) => row.length !== columns)) return { ok: false, reason: 'invalid-grid' };
  if (unsupported) return { ok: false, reason: 'unsupported-content' };
  const built = advancedTableFromGfmRows(rows);
  return built.ok ? { ok: true, model: built.model, lostAlignment } : { ok: false, reason: built.reason };
}

export function replaceWithAdvanced(state: EditorState, target: TableTarget, model: AdvancedTableModel): Transaction | null {
  const type = state.schema.nodes[ADVANCED_TABLE];
  if (!type || !isValidAdvancedTableModel(model)) return null;
  return state.tr.replaceWith(target.pos, target.pos + target.nodeSize, type.create({ model }));
}

export function gfmToAdvanced(state: EditorState, target: TableTarget): { ok: true; tr: Transaction } | { ok: false; reason: UpgradeRefusal } {
  const result = gfmTableModel(state, target);
  if (!result.ok) return result;
  const tr = replaceWithAdvanced(state, target, result.model);
  return tr ? { ok: true, tr } : { ok: false, reason: 'not-gfm-table' };
}

// The advanced table's model when the node at the target is still that table.
export function advancedModelAt(state: EditorState, target: TableTarget): AdvancedTableModel | null {
  const node = state.doc.nodeAt(target.pos);
  if (!node || node.type.name !== ADVANCED_TABLE || node.nodeSize !== target.nodeSize) return null;
  const model = node.attrs.model as unknown;
  return isValidAdvancedTableModel(model) ? model : null;
}

// A paragraph of plain text, its line feeds as line breaks.
function textParagraph(schema: Schema, text: string): Node {
  const parts: Node[] = [];
  text.split('\n').forEach((line, index) => {
    if (index > 0) parts.push(schema.nodes.hardbreak!.create());
    if (line !== '') parts.push(schema.text(line));
  });
  return schema.nodes.paragraph!.create(null, parts);
}

function gfmNodes(schema: Schema, content: GfmContent): Node[] | null {
  const { table, table_header_row: headerRow, table_row: bodyRow, table_header: headerCell, table_cell: bodyCell } = schema.nodes;
  if (!table || !headerRow || !bodyRow || !headerCell || !bodyCell) return null;
  if (content.kind === 'paragraphs') return content.paragraphs.map((text) => textParagraph(schema, text));
  const row = (type: typeof headerRow, cellType: typeof headerCell, texts: string[]) =>
    type.create(null, texts.map((text) => cellType.create({ alignment: null }, textParagraph(schema, text))));
  return [table.create(null, [row(headerRow, headerCell, content.header), ...content.body.map((texts) => row(bodyRow, bodyCell, texts))])];
}

export function advancedToGfm(state: EditorState, target: TableTarget): Transaction | null {
  const model = advancedModelAt(state, target);
  const content = model ? advancedTableToGfm(model) : null;
  const nodes = content ? gfmNodes(state.schema, content) : null;
  if (!nodes || nodes.length === 0) return null;
  try {
    return state.tr.replaceWith(target.pos, target.pos + target.nodeSize, nodes);
  } catch {
    return null;
  }
}
