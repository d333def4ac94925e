// Reading: a table row with more cells than the header row keeps only as many as the header,
// as every other reader of such a table shows it. A pipe inside code in a cell makes such
// rows; kept, the extra cell would widen the table the moment it is written.
import type { Nodes, Root } from 'mdast';
import { walkMarkdownTree } from './markdown_tree_walk.ts';

function trim(node: Nodes): 'skip' | void {
  if (node.type !== 'table') return;
  const width = node.children[0]?.children.length ?? 0;
  for (const row of node.children) row.children.splice(width);
  return 'skip';
}

export function remarkTableRowWidth() {
  return (tree: Root) => walkMarkdownTree(tree, trim);
}
