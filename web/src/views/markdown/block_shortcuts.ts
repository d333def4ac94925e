// Cmd/Ctrl+D duplicates the selected blocks, or else the caret's top-level block, and
// Cmd/Ctrl+Shift+Up and Down move them; a folded heading takes its hidden section along. The
// page title never moves.
import { Plugin } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { duplicateBlocks, isProtectedBlock, moveOneStep, withFoldedSections, type Direction } from '../../markdown/editor/block_operations';
import { blockSelectionOf } from './block_selection';
import type { ShowNotice } from './editor_notice';

export type SelectionShortcut = 'duplicate' | 'move-up' | 'move-down';

export function selectionShortcut(event: Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>): SelectionShortcut | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  if (!event.shiftKey && (event.key.toLowerCase() === 'd' || event.code === 'KeyD')) return 'duplicate';
  if (event.shiftKey && event.key === 'ArrowUp') return 'move-up';
  if (event.shiftKey && event.key === 'ArrowDown') return 'move-down';
  return null;
}

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { duplicated: (n: number) => `${n} ${n === 1 ? 'block' : 'blocks'} duplicated`, duplicateFailed: "Couldn't duplicate this block", up: 'Block moved up', down: 'Block moved down', moveFailed: "Couldn't move this block" }
    : { duplicated: (n: number) => `已创建 ${n} 个区块副本`, duplicateFailed: '区块副本没有创建成功', up: '区块已上移', down: '区块已下移', moveFailed: '区块移动没有完成' };

export interface BlockShortcutOptions {
  language: UiLanguage;
  newDocument: boolean;
  notice: ShowNotice;
}

function run(view: EditorView, shortcut: SelectionShortcut, options: BlockShortcutOptions): boolean {
  const { state } = view;
  const selected = blockSelectionOf(state).indices;
  const chosen = selected.size > 0 ? [...selected] : [state.selection.$from.index(0)];
  if (chosen.some((index) => isProtectedBlock(state.doc, index, options.newDocument))) return false;
  const { indices } = withFoldedSections(state, chosen);
  const text = texts(options.language);
  if (shortcut === 'duplicate') {
    try {
      view.dispatch(duplicateBlocks(state, indices)!);
      options.notice(text.duplicated(indices.length), 1500);
    } catch {
      options.notice(text.duplicateFailed, 2600);
    }
    return true;
  }
  const direction: Direction = shortcut === 'move-up' ? 'up' : 'down';
  try {
    const tr = moveOneStep(state, indices, options.newDocument, direction);
    if (!tr) return true;
    view.dispatch(tr);
    options.notice(direction === 'up' ? text.up : text.down, 1500);
  } catch {
    options.notice(text.moveFailed, 2600);
  }
  return true;
}

export function blockShortcuts(options: BlockShortcutOptions): Plugin {
  return new Plugin({
    props: {
      handleKeyDown(view, event) {
        const shortcut = selectionShortcut(event);
        if (!shortcut || !view.state.selection.empty || view.composing || event.isComposing) return false;
        event.preventDefault();
        return run(view, shortcut, options);
      },
    },
  });
}
