// Reading: a raw <br> that stands alone inside a table cell is a line break.
import type { Nodes, Root } from 'mdast';

const BR = /^<br(?: ?\/)?>$/;

function visitCells(node: Nodes, inCell: boolean): void {
  if (!('children' in node)) return;
  const cell = inCell || node.type === 'tableCell';
  const children = node.children as Nodes[];
  children.forEach((child, index) => {
    if (cell && child.type === 'html' && BR.test(child.value.trim())) children[index] = { type: 'break' };
    else visitCells(child, cell);
  });
}

export function remarkTableCellBreaks() {
  return (tree: Root) => visitCells(tree, false);
}
