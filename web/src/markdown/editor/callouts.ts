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

export function calloutPlugin(): Plugin {
  return new Plugin({
    key: new PluginKey('harnic-callout'),
    props: {
      decorations(state) {
        const decorations: Decoration[] = [];
        state.doc.descendants((node, pos) => {
          const kind = calloutKind(node);
          if (!kind) return true;
          decorations.push(Decoration.node(pos, pos + node.nodeSize, { class: `crepe-callout crepe-callout-${kind}` }));
          decorations.push(Decoration.node(pos + 1, pos + 1 + node.firstChild!.nodeSize, { class: 'crepe-callout-tag' }));
          return true;
        });
        return DecorationSet.create(state.doc, decorations);
      },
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
