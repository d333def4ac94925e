// One walk over the Markdown tree for the reader's and writer's passes: a node before its
// children, whose list is read after the node's visit so that the visit may change it.
import type { Nodes, Parents } from 'mdast';

// Answered by a visit that has dealt with the node's whole subtree itself.
export type MarkdownTreeVisit = (node: Nodes, parent: Parents | null, index: number) => 'skip' | void;

export function walkMarkdownTree(node: Nodes, visit: MarkdownTreeVisit, parent: Parents | null = null, index = 0): void {
  if (visit(node, parent, index) === 'skip') return;
  // Nodes the editor wrote may leave their list off.
  if (!('children' in node) || !Array.isArray(node.children)) return;
  const children = node.children as Nodes[];
  for (let at = 0; at < children.length; at += 1) walkMarkdownTree(children[at]!, visit, node, at);
}
