// The block handle's "+": beside an empty paragraph it opens the browse insert menu for that
// paragraph. The framework's own handling of the button never runs.
import { Plugin, TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import type { TableSize } from '../../markdown/editor/block_insert';
import { blockIndexAt } from './block_selection';
import { closeBrowseMenu, openBrowseMenu } from './browse_menu';

export const ADD_BUTTON = '.milkdown-block-handle .operation-item:first-child';
// A click or mouse release this soon after an opening belongs to the press that opened it.
const REOPEN_GUARD_MS = 800;

export interface AddBlockButtonOptions {
  language: UiLanguage;
  newDocument: boolean;
  insert(view: EditorView, id: string, tableSize?: TableSize): void;
}

// Whether the "+" is offered beside the top-level block at `index`.
export function offersAdd(view: EditorView, index: number, newDocument: boolean): boolean {
  const block = view.state.doc.maybeChild(index);
  return !!block && block.type.name === 'paragraph' && block.content.size === 0 && !(newDocument && index === 0);
}

export function addBlockButtonPlugin(options: AddBlockButtonOptions): Plugin {
  return new Plugin({
    view(view) {
      const host = view.dom.parentElement ?? view.dom;
      let pressed: Element | null = null;
      let openedAt = -Infinity;
      const open = (button: Element) => {
        const anchor = button.getBoundingClientRect();
        const index = blockIndexAt(view, anchor.top + anchor.height / 2);
        if (index === null || !offersAdd(view, index, options.newDocument)) return;
        const paragraph = view.state.doc.child(index);
        openedAt = performance.now();
        const caretInto = () => {
          // The paragraph is found again by identity: the document may have changed meanwhile.
          let at: number | null = null;
          view.state.doc.forEach((node, pos) => node === paragraph && (at = pos + 1));
          if (at !== null) view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, at)));
          view.focus();
        };
        caretInto();
        openBrowseMenu({
          host,
          anchor,
          language: options.language,
          run: (id, tableSize) => {
            caretInto();
            options.insert(view, id, tableSize);
          },
          onDismiss: () => view.focus(),
        });
      };
      const onEvent = (event: Event) => {
        const button = (event.target as Element | null)?.closest?.(ADD_BUTTON);
        if (!button) return;
        event.preventDefault();
        event.stopPropagation();
        const recent = performance.now() - openedAt < REOPEN_GUARD_MS;
        if (event.type === 'pointerdown') pressed = button;
        else if (event.type === 'pointerup') {
          if (pressed === button) open(button);
          pressed = null;
        } else if (event.type === 'click' && !recent) open(button);
        else if (event.type === 'keydown' && ((event as KeyboardEvent).key === 'Enter' || (event as KeyboardEvent).key === ' ')) open(button);
      };
      const types = ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'keydown'];
      for (const type of types) host.addEventListener(type, onEvent, true);
      return {
        destroy() {
          for (const type of types) host.removeEventListener(type, onEvent, true);
          closeBrowseMenu();
        },
      };
    },
  });
}
