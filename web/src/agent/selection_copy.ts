import { copyText } from '../bridge/copy_text';

export const SELECTION_CONSUMED_EVENT = 'tiru:selection-consumed';
export const EDITOR_COMMAND_EVENT = 'tiru-editor-command';
export const ANNOTATION_UI = '[data-tiru-annot-ui]';
export const annotationUi = { 'data-tiru-annot-ui': '' } as const;

// The chat drops a copied selection from its context; the clipboard gets the text.
export function copySelection(text: string, selection: Selection | null): Promise<void> {
  window.dispatchEvent(new CustomEvent(SELECTION_CONSUMED_EVENT, { detail: text }));
  selection?.removeAllRanges();
  return copyText(text);
}

// A selection's last line box, for placing a menu under its end.
export function selectionEnd(range: Range): DOMRect | null {
  const rects = range.getClientRects();
  return rects.length > 0 ? rects[rects.length - 1]! : null;
}

// Selections in the chat, the marks' own menus and text fields are never marked.
export function isMarkable(range: Range): boolean {
  const node = range.commonAncestorContainer;
  const element = node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement;
  return !element?.closest(`.tiru-agent-panel, .tiru-agent-ear, ${ANNOTATION_UI}, input, textarea`) && range.toString().trim() !== '';
}
