// The plain text the editor puts on the clipboard: tables as tab-separated rows, islands
// as their readable text, blocks apart by a blank line.
import type { Fragment, Node } from '@milkdown/kit/prose/model';
import { parseAdvancedTable, type AdvancedTableModel } from '../advanced_table.ts';
import { parseHtmlFragment } from '../html_fragment.ts';
import { parseLayout, type LayoutModel } from '../layout_columns.ts';
import type { RichBlock } from '../rich_block.ts';
import { ADVANCED_TABLE } from './advanced_table_node.ts';

const collapsed = (text: string): string => text.replace(/\s+/g, ' ').trim();

const blockText = (block: RichBlock): string => collapsed(parseHtmlFragment(block.html).textContent ?? '');

function advancedTableText(model: AdvancedTableModel): string {
  return [...model.head, ...model.body].map((row) => row.cells.map((cell) => cell.blocks.map(blockText).filter(Boolean).join(' / ')).join('\t')).join('\n');
}

function layoutText(model: LayoutModel): string {
  return model.columns.map((column) => column.blocks.map(blockText).join('\n')).join('\n\n');
}

// An HTML island's readable text; null when it is no island.
function islandText(source: string): string | null {
  const table = parseAdvancedTable(source);
  if (table.ok) return advancedTableText(table.model);
  const layout = parseLayout(source);
  return layout.ok ? layoutText(layout.model) : null;
}

const childTexts = (node: Node): string[] => {
  const texts: string[] = [];
  node.forEach((child) => texts.push(nodeText(child)));
  return texts;
};

function nodeText(node: Node): string {
  if (node.isText) return node.text ?? '';
  const name = node.type.name;
  if (name === 'html') return islandText(String(node.attrs.value ?? '')) ?? String(node.attrs.value ?? '');
  if (name === ADVANCED_TABLE) return advancedTableText(node.attrs.model as AdvancedTableModel);
  if (name === 'hardbreak') return '\n';
  if (name === 'table') return childTexts(node).join('\n');
  if (name === 'table_row' || name === 'table_header_row') return childTexts(node).join('\t');
  if (name === 'bullet_list' || name === 'ordered_list') return childTexts(node).join('\n');
  if (name === 'paragraph' && node.childCount === 1 && node.firstChild!.type.name === 'html') return nodeText(node.firstChild!);
  if (name === 'list_item' || name === 'blockquote') return childTexts(node).join('\n');
  return childTexts(node).join('');
}

export function clipboardText(content: Fragment): string {
  const texts: string[] = [];
  content.forEach((node) => {
    const text = nodeText(node).replace(/\s+$/, '');
    if (text !== '') texts.push(text);
  });
  return texts.join('\n\n');
}
