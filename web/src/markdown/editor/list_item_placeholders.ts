// The reader gives a list item that opens with another block (a nested list, a fence) an
// empty first paragraph, which the writer would spell "<br />". That HTML line swallows the
// block below it on the next reading, so the writer leaves the placeholder out and the item
// opens with its block again, as in "* * item".
import type { Nodes } from 'mdast';
import { walkMarkdownTree } from './markdown_tree_walk.ts';

const EMPTY_LINE = /^<br\s*\/?>$/i;

// A block that may open an item in its place: a paragraph would merge with nothing before it
// and lose the empty line, and "- ---" reads as a thematic break.
const OPENS_ITEM = (node: Nodes) => node.type !== 'paragraph' && node.type !== 'thematicBreak';

function isPlaceholder(node: Nodes): boolean {
  if (node.type !== 'paragraph') return false;
  return node.children.every((child) => child.type === 'html' && EMPTY_LINE.test(child.value.trim()));
}

function dropPlaceholder(node: Nodes): void {
  if (node.type !== 'listItem' || typeof node.checked === 'boolean') return;
  const [first, second] = node.children;
  if (first && second && isPlaceholder(first) && OPENS_ITEM(second)) node.children.shift();
}

export function dropListItemPlaceholders(tree: Nodes): void {
  walkMarkdownTree(tree, dropPlaceholder);
}
