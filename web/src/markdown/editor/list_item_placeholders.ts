// The reader gives a list item that opens with another block (a nested list, a fence) an
// empty first paragraph, which the writer would spell "<br />". That HTML line swallows the
// block below it on the next reading, so the writer leaves the placeholder out and the item
// opens with its block again, as in "* * item".
import type { Nodes } from 'mdast';

const EMPTY_LINE = /^<br\s*\/?>$/i;

// A block that may open an item in its place: a paragraph would merge with nothing before it
// and lose the empty line, and "- ---" reads as a thematic break.
const OPENS_ITEM = (node: Nodes) => node.type !== 'paragraph' && node.type !== 'thematicBreak';

function isPlaceholder(node: Nodes): boolean {
  if (node.type !== 'paragraph') return false;
  return node.children.every((child) => child.type === 'html' && EMPTY_LINE.test(child.value.trim()));
}

export function dropListItemPlaceholders(node: Nodes): void {
  if (node.type === 'listItem' && typeof node.checked !== 'boolean') {
    const [first, second] = node.children;
    if (first && second && isPlaceholder(first) && OPENS_ITEM(second)) node.children.shift();
  }
  if ('children' in node) for (const child of node.children) dropListItemPlaceholders(child as Nodes);
}
