// Paragraphs that are one rich link (a link titled "tiru:bookmark", "tiru:audio", ...) shown
// as cards, as the reading view shows them.
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet } from '@milkdown/kit/prose/view';
import { richLinkKind, type RichLinkKind } from './link_rules.ts';

// The kind when every text of the paragraph carries one link with the same rich-link title.
export function richLinkBlockKind(paragraph: Node): RichLinkKind | null {
  if (paragraph.type.name !== 'paragraph' || paragraph.childCount === 0) return null;
  let title: unknown;
  let href: unknown;
  let uniform = true;
  paragraph.forEach((child) => {
    const link = child.isText ? child.marks.find((mark) => mark.type.name === 'link') : undefined;
    if (!link || (title !== undefined && (link.attrs.title !== title || link.attrs.href !== href))) uniform = false;
    else [title, href] = [link.attrs.title, link.attrs.href];
  });
  return uniform ? richLinkKind(title) : null;
}

function decorations(document: Node): DecorationSet {
  const found: Decoration[] = [];
  document.forEach((block, offset) => {
    const kind = richLinkBlockKind(block);
    if (kind) found.push(Decoration.node(offset, offset + block.nodeSize, { class: `tiru-rich-link-block tiru-rich-link-block--${kind}`, 'data-tiru-rich-link': kind }));
  });
  return DecorationSet.create(document, found);
}

export function richLinkBlocksPlugin(): Plugin {
  return new Plugin({
    key: new PluginKey('tiru-rich-link-blocks'),
    state: {
      init: (_config, state) => decorations(state.doc),
      apply: (tr, previous) => (tr.docChanged ? decorations(tr.doc) : previous),
    },
    props: {
      decorations(state) {
        return this.getState(state);
      },
    },
  });
}
