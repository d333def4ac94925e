// Reading: an image without a title (or alt text) gets an empty one, which the editor's
// image nodes require; without it the image would be dropped from the document. Runs
// after the reader's own passes, which make images out of references and image blocks.
import type { Nodes, Root } from 'mdast';
import { walkMarkdownTree } from './markdown_tree_walk.ts';

function fill(node: Nodes): void {
  if (node.type === 'image' || (node.type as string) === 'image-block') {
    const image = node as { title?: string | null; alt?: string | null };
    image.title ??= '';
    image.alt ??= '';
  }
}

export function remarkImageTitles() {
  return (tree: Root) => walkMarkdownTree(tree, fill);
}
