// Which floating surface owns the editor's keys and selection right now. The selection
// toolbar and the slash menu ask before they show, so two surfaces never compete.
import type { EditorView } from '@milkdown/kit/prose/view';

export type Surface = 'insert-menu' | 'block-menu' | 'rich-link-dialog' | 'link-display-picker' | 'link-toolbar' | 'slash-menu' | 'link-tooltip' | 'node-toolbar';

// Code editors and advanced tables handle their own keys and selection.
const NODE_OWNED = '.cm-editor, .tiru-advanced-table-view, table[data-tiru-table="1"]';

// The first surface present wins.
const SURFACES: readonly (readonly [Surface, string])[] = [
  ['insert-menu', '.editor-browse-insert-menu'],
  ['block-menu', '.tiru-block-menu'],
  ['rich-link-dialog', '.tiru-rich-link-dialog'],
  ['link-display-picker', '.tiru-link-display'],
  ['link-toolbar', '.tiru-link-toolbar'],
  ['slash-menu', '#tiru-slash-command-menu:not([hidden]), .milkdown-slash-menu[data-show="true"]:not([data-tiru-suppressed])'],
  ['link-tooltip', '.milkdown-link-preview[data-show="true"], .milkdown-link-edit[data-show="true"]'],
  ['node-toolbar', '.editor-node-toolbar, .milkdown-image-block.selected, .ProseMirror .selectedCell, .milkdown-latex-inline-edit[data-show="true"]'],
];

const elementOf = (node: Node | null | undefined): Element | null => (node instanceof Element ? node : (node?.parentElement ?? null));

export function activeSurface(view: EditorView, keyTarget: EventTarget | null = null): Surface | null {
  const selection = view.dom.ownerDocument.getSelection();
  const places = [elementOf(selection?.anchorNode), keyTarget instanceof Element ? keyTarget : null];
  if (places.some((place) => place && view.dom.contains(place) && place.closest(NODE_OWNED))) return 'node-toolbar';
  const scope = view.dom.ownerDocument;
  return SURFACES.find(([, selector]) => scope.querySelector(selector) !== null)?.[0] ?? null;
}

export const selectionToolbarMayShow = (surface: Surface | null): boolean => surface === null || surface === 'link-toolbar' || surface === 'link-tooltip';

export const slashMenuMayShow = (surface: Surface | null): boolean => surface === null || surface === 'slash-menu';
