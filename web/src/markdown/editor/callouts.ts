// Callouts: quotes whose first paragraph is an alert marker such as "[!NOTE]".
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey, TextSelection, type EditorState, type Transaction } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet } from '@milkdown/kit/prose/view';

export const CALLOUT_KINDS = ['note', 'tip', 'important', 'warning', 'caution'] as const;
export type CalloutKind = (typeof CALLOUT_KINDS)[number];

const MARKER = /^\\?\[!(NOTE|TIP|IMPORTANT|WARNING|CAUTION)\]$/i;

export function calloutMarkerKind(text: string): CalloutKind | null {
  const match = MARKER.exec(text.trim());
  return match ? (match[1]!.toLowerCase() as CalloutKind) : null;
}

export function calloutKind(block: Node): CalloutKind | null {
  if (block.type.name !== 'blockquote' || !block.firstChild) return null;
  return calloutMarkerKind(block.firstChild.textContent);
}

// The callouts' decorations between `from` and `to`; inline content is not walked.
function calloutDecorations(doc: Node, from: number, to: number): Decoration[] {
  const decorations: Decoration[] = [];
  doc.nodesBetween(from, to, (node, pos) => {
    const kind = calloutKind(node);
    if (kind) {
      decorations.push(Decoration.node(pos, pos + node.nodeSize, { class: `crepe-callout crepe-callout-${kind}` }));
      decorations.push(Decoration.node(pos + 1, pos + 1 + node.firstChild!.nodeSize, { class: 'crepe-callout-tag' }));
    }
    return !node.isTextblock;
  });
  return decorations;
}

// The top-level blocks a transaction touched, as ranges of its new document.
function touchedBlocks(tr: Transaction): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  const { doc, mapping } = tr;
  mapping.maps.forEach((map, index) => {
    const later = mapping.slice(index + 1);
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      const from = doc.resolve(later.map(newStart, -1));
      const to = doc.resolve(later.map(newEnd, 1));
      ranges.push([from.depth > 0 ? from.before(1) : from.pos, to.depth > 0 ? to.after(1) : to.pos]);
    });
  });
  return ranges;
}

// Kept from one state to the next: a long document is walked once, then only where it changed.
export function calloutPlugin(): Plugin<DecorationSet> {
  const key = new PluginKey<DecorationSet>('harnic-callout');
  return new Plugin({
    key,
    state: {
      init: (_, state) => DecorationSet.create(state.doc, calloutDecorations(state.doc, 0, state.doc.content.size)),
      apply(tr, set) {
        if (!tr.docChanged) return set;
        let next = set.map(tr.mapping, tr.doc);
        for (const [from, to] of touchedBlocks(tr)) {
          const stale = next.find(from, to).filter((decoration) => decoration.from >= from && decoration.to <= to);
          next = next.remove(stale).add(tr.doc, calloutDecorations(tr.doc, from, to));
        }
        return next;
      },
    },
    props: {
      decorations: (state) => key.getState(state),
    },
  });
}

// Replaces the textblock holding the caret by a callout; the caret goes into its empty paragraph.
export function insertCallout(state: EditorState, kind: CalloutKind = 'note'): Transaction | null {
  const { $from } = state.selection;
  if (!$from.parent.isTextblock) return null;
  const { schema } = state;
  const quote = schema.nodes.blockquote!.create(null, [
    schema.nodes.paragraph!.create(null, schema.text(`[!${kind.toUpperCase()}]`)),
    schema.nodes.paragraph!.create(),
  ]);
  const start = $from.before();
  const tr = state.tr.replaceWith(start, $from.after(), quote);
  const emptyParagraph = start + 1 + quote.firstChild!.nodeSize + 1;
  return tr.setSelection(TextSelection.create(tr.doc, emptyParagraph)).scrollIntoView();
}
