// Reading: a table row with more cells than the header row keeps only as many as the header,
// as every other reader of such a table shows it. A pipe inside code in a cell makes such
// rows; kept, the extra cell would widen the table the moment it is written.
import type { Nodes, Root } from 'mdast';

function trim(node: Nodes): void {
  if (node.type === 'table') {
    const width = node.children[0]?.children.length ?? 0;
    for (const row of node.children) row.children.splice(width);
    return;
  }
  if ('children' in node) for (const child of node.children as Nodes[]) trim(child);
}

export function remarkTableRowWidth() {
  return (tree: Root) => trim(tree);
}
