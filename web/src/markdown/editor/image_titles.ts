// Reading: an image without a title (or alt text) gets an empty one, which the editor's
// image nodes require; without it the image would be dropped from the document. Runs
// after the reader's own passes, which make images out of references and image blocks.
import type { Nodes, Root } from 'mdast';

function fill(node: Nodes): void {
  if (node.type === 'image' || (node.type as string) === 'image-block') {
    const image = node as { title?: string | null; alt?: string | null };
    image.title ??= '';
    image.alt ??= '';
  }
  if ('children' in node) for (const child of node.children as Nodes[]) fill(child);
}

export function remarkImageTitles() {
  return (tree: Root) => fill(tree);
}
