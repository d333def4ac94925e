// The editor leaves `children` off empty nodes (an empty paragraph or heading); the
// CJK-friendly writer expects the list. Filled in just before writing, when list items also
// lose the placeholder paragraphs the reader gave them.
import type { Nodes, Root } from 'mdast';
import type { Processor } from 'unified';
import { dropListItemPlaceholders } from './list_item_placeholders.ts';
import { walkMarkdownTree } from './markdown_tree_walk.ts';

const PHRASING_PARENTS = new Set(['paragraph', 'heading', 'emphasis', 'strong', 'delete', 'link', 'linkReference', 'tableCell']);

function complete(node: Nodes): void {
  if (PHRASING_PARENTS.has(node.type) && !('children' in node && Array.isArray(node.children))) (node as { children: Nodes[] }).children = [];
}

export function remarkCompleteChildren(this: Processor) {
  const compile = this.compiler;
  if (!compile) return;
  this.compiler = (tree, file) => {
    walkMarkdownTree(tree as Root, complete);
    dropListItemPlaceholders(tree as Root);
    return compile(tree, file);
  };
}
