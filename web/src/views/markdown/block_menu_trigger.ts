// Opens the block menu: a plain click on the block handle's grip, Cmd/Ctrl+/ or, as the
// accessible fallback, Alt+Shift+M for the caret's block.
import { Plugin } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { blockPosition, isClick, withFoldedSections } from '../../markdown/editor/block_operations';
import { listItemId, listItemPosition, listSnapshot } from '../../markdown/editor/list_drop';
import { openBlockMenu, closeBlockMenu, type BlockMenuContext, type ListTarget } from './block_menu';
import { listSourceAt } from './block_drag';
import { describeHandle } from './block_handle_entry';
import { blockIndexAt, blockSelectionOf, clearBlockSelection, GRIP, listItemSelectionOf } from './block_selection';
import { listLineAt, listPlaceOfCaret, type ListLine } from './list_targets';

export type BlockMenuOptions = Omit<BlockMenuContext, 'view' | 'clearBlockSelection'>;

export function isBlockMenuShortcut(event: Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>): boolean {
  const primary = event.ctrlKey || event.metaKey;
  if (primary) return !event.altKey && !event.shiftKey && (event.key === '/' || event.code === 'Slash');
  return event.altKey && event.shiftKey && event.code === 'KeyM';
}

// The blocks a menu for `index` acts on: the whole block selection when the block is in it.
function actionSet(view: EditorView, index: number): number[] {
  const selected = blockSelectionOf(view.state).indices;
  return withFoldedSections(view.state, selected.has(index) ? selected : [index]).indices;
}

// The selected items of the list when the item is one of them, else the item alone.
function itemTarget(view: EditorView, listPos: number, id: string): ListTarget | null {
  const snapshot = listSnapshot(view.state.doc, listPos);
  if (!snapshot) return null;
  const selected = listItemSelectionOf(view.state);
  return { listPos, snapshot, ids: selected?.listPos === listPos && selected.ids.includes(id) ? selected.ids : [id] };
}

// Inside a list the menu targets the line under the pointer or caret, unless its item
// belongs to several selected items; else the item (with the selected ones).
function listTarget(items: ListTarget | null, line: ListLine | null): ListTarget | ListLine | null {
  return line && !(items && items.ids.length > 1) ? line : items;
}

function caretTarget(view: EditorView, index: number): ListTarget | ListLine | null {
  if (blockSelectionOf(view.state).indices.has(index)) return null;
  const listPos = blockPosition(view.state.doc, index);
  const place = listSnapshot(view.state.doc, listPos) && listPlaceOfCaret(view.state.doc, listPos, view.state.selection.from);
  return place ? listTarget(itemTarget(view, listPos, listItemId(place.itemPos)), place.line) : null;
}

function pressTarget(view: EditorView, index: number, x: number, y: number): ListTarget | ListLine | null {
  if (blockSelectionOf(view.state).indices.has(index)) return null;
  const source = listSourceAt(view, index, x, y);
  const items = source ? { listPos: source.listPos, snapshot: source.snapshot, ids: source.sourceIds } : null;
  return listTarget(items, listLineAt(view, blockPosition(view.state.doc, index), y));
}

export function blockMenuTrigger(options: BlockMenuOptions): Plugin {
  const contextFor = (view: EditorView): BlockMenuContext => ({ ...options, view, clearBlockSelection: () => clearBlockSelection(view) });
  return new Plugin({
    props: {
      handleKeyDown(view, event) {
        if (!isBlockMenuShortcut(event) || view.composing || event.isComposing) return false;
        event.preventDefault();
        const index = view.state.selection.$from.index(0);
        const target = caretTarget(view, index);
        const targetPos = target === null ? view.state.selection.$from.before(1) : 'ids' in target ? listItemPosition(target.ids[0]!) : target.pos;
        const block = view.nodeDOM(targetPos);
        const box = block instanceof HTMLElement ? block.getBoundingClientRect() : view.dom.getBoundingClientRect();
        openBlockMenu(contextFor(view), actionSet(view, index), { right: Math.max(10, box.left - 8), top: box.top }, target);
        return true;
      },
    },
    view(view) {
      const host = view.dom.parentElement ?? view.dom;
      let pressed: { x: number; y: number; time: number; index: number; anchor: DOMRect; target: ListTarget | ListLine | null } | null = null;
      const onPointerDown = (event: PointerEvent) => {
        pressed = null;
        const grip = (event.target as Element | null)?.closest?.(GRIP);
        if (!grip || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey) return;
        const anchor = grip.getBoundingClientRect();
        const index = blockIndexAt(view, anchor.top + anchor.height / 2);
        if (index === null) return;
        pressed = { x: event.clientX, y: event.clientY, time: event.timeStamp, index, anchor, target: pressTarget(view, index, event.clientX, anchor.top + anchor.height / 2) };
      };
      const onPointerUp = (event: PointerEvent) => {
        const down = pressed;
        pressed = null;
        if (!down || !isClick(down, { x: event.clientX, y: event.clientY, time: event.timeStamp })) return;
        openBlockMenu(contextFor(view), actionSet(view, down.index), down.anchor, down.target);
      };
      // The handle follows the pointer; it is described once a frame at most.
      let frame = 0;
      let lastY = 0;
      const describe = () => {
        frame = 0;
        const handle = host.querySelector<HTMLElement>('.milkdown-block-handle');
        const index = handle ? blockIndexAt(view, lastY) : null;
        if (handle && index !== null) describeHandle(view, handle, index, options.language, options.newDocument);
      };
      const onPointerMove = (event: PointerEvent) => {
        if ((event.target as Element | null)?.closest?.('.milkdown-block-handle')) return;
        lastY = event.clientY;
        if (!frame) frame = requestAnimationFrame(describe);
      };
      const onEntryKey = (event: KeyboardEvent) => {
        const entry = (event.target as Element | null)?.closest?.(GRIP);
        if (!entry || (event.key !== 'Enter' && event.key !== ' ')) return;
        const anchor = entry.getBoundingClientRect();
        const index = blockIndexAt(view, anchor.top + anchor.height / 2);
        if (index === null) return;
        event.preventDefault();
        openBlockMenu(contextFor(view), actionSet(view, index), anchor);
      };
      // The framework's handle selects its block as a node on mousedown and refocuses the
      // editor on mouseup; that selection outlives the menu and draws the floating selection
      // buttons over the next lines. Presses on the grip are this editor's own.
      const keepFromFramework = (event: MouseEvent) => {
        if ((event.target as Element | null)?.closest?.(GRIP)) event.stopPropagation();
      };
      // A paste goes into the text: no menu stays open over it.
      const onPaste = () => closeBlockMenu();
      host.addEventListener('pointerdown', onPointerDown, true);
      host.addEventListener('mousedown', keepFromFramework, true);
      host.addEventListener('mouseup', keepFromFramework, true);
      host.addEventListener('paste', onPaste, true);
      host.addEventListener('pointermove', onPointerMove);
      host.addEventListener('keydown', onEntryKey);
      window.addEventListener('pointerup', onPointerUp, true);
      return {
        destroy() {
          cancelAnimationFrame(frame);
          host.removeEventListener('pointerdown', onPointerDown, true);
          host.removeEventListener('mousedown', keepFromFramework, true);
          host.removeEventListener('mouseup', keepFromFramework, true);
          host.removeEventListener('paste', onPaste, true);
          host.removeEventListener('pointermove', onPointerMove);
          host.removeEventListener('keydown', onEntryKey);
          window.removeEventListener('pointerup', onPointerUp, true);
          closeBlockMenu();
        },
      };
    },
  });
}
