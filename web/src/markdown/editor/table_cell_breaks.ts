// Reading: a raw <br> that stands alone inside a table cell is a line break.
import type { Nodes, Parents, Root } from 'mdast';
import { walkMarkdownTree } from './markdown_tree_walk.ts';

const BR = /^<br(?: ?\/)?>$/;

function breakLine(node: Nodes, parent: Parents | null, index: number): void {
  if (parent && node.type === 'html' && BR.test(node.value.trim())) (parent.children as Nodes[])[index] = { type: 'break' };
}

function visitCells(node: Nodes): 'skip' | void {
  if (node.type !== 'tableCell') return;
  walkMarkdownTree(node, breakLine);
  return 'skip';
}

export function remarkTableCellBreaks() {
  return (tree: Root) => walkMarkdownTree(tree, visitCells);
}
