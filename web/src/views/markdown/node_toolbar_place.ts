// Where the node toolbar stands: over a code block's top edge, above every other node, and
// below the node when there is no room above it, so that it never hides the node's first rows.
import type { Kind } from './node_toolbar_target';

const MARGIN = 8;
const GAP = 6;
// A toolbar up to this tall stands 44 px above its node; a taller one ends GAP above it.
const SHORT_TOOLBAR = 48;

export function toolbarWidth(editor: DOMRect): number {
  return Math.min(560, Math.max(300, editor.width - 2 * MARGIN));
}

export function toolbarLeft(editor: DOMRect, node: DOMRect, width: number): number {
  return Math.max(editor.left + MARGIN, Math.min(editor.right - width - MARGIN, node.left));
}

export function toolbarTop(kind: Kind, editor: DOMRect, node: DOMRect, height: number): number {
  const lowest = window.innerHeight - SHORT_TOOLBAR;
  if (kind === 'code') return Math.max(editor.top + MARGIN, Math.min(lowest, node.top + 4));
  const above = height > SHORT_TOOLBAR ? node.top - GAP - height : node.top - 44;
  // A table's toolbar may reach over the editor's top edge, up to the window's.
  if (above >= (kind === 'table' ? MARGIN : editor.top + MARGIN)) return Math.min(lowest, above);
  return Math.max(editor.top + MARGIN, Math.min(window.innerHeight - height - MARGIN, node.bottom + GAP));
}
