// Selecting whole blocks, or the items of a list, with Cmd/Ctrl- and Shift-clicks on the block
// handle's grip, with the keys that act on them: copy as Markdown, delete, Escape to let go.
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey, type EditorState } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet, type EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { blockNodes, blockPosition, blocksMarkdown, clickSelection, deleteBlocks, isProtectedBlock, NO_BLOCKS, withFoldedSections, type BlockSelection } from '../../markdown/editor/block_operations';
import { listItemPosition, listSnapshot } from '../../markdown/editor/list_drop';
import { deleteItems, itemRun, itemsAsList } from '../../markdown/editor/list_item_operations';
import { copyBlocks } from './block_clipboard';
import type { ShowNotice } from './editor_notice';
import { selectionOverlays } from './block_selection_overlays';
import { listItemAt } from './list_targets';

// Items of one top-level list, by their ids; the anchor is an id too.
export interface ListItemSelection {
  listPos: number;
  ids: readonly string[];
  anchor: string | null;
}

// Blocks or list items: starting one lets go of the other.
interface Selected {
  blocks: BlockSelection;
  items: ListItemSelection | null;
}

const NOTHING: Selected = { blocks: NO_BLOCKS, items: null };
const selectionKey = new PluginKey<Selected>('tiru-block-selection');
export const GRIP = '.milkdown-block-handle .operation-item:last-child';

export interface BlockSelectionOptions {
  language: UiLanguage;
  newDocument: boolean;
  notice: ShowNotice;
  statusElement(): HTMLElement | null;
  // The Markdown of a document, as it goes to the clipboard.
  write(document: Node): string;
  documentPath: string | null;
}

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { single: 'Block selected', multi: (n: number) => `${n} blocks selected`, copied: (n: number) => `${n} blocks copied`, copyFailed: "Couldn't copy selected blocks", deleted: (n: number) => `${n} blocks deleted`, deleteFailed: "Couldn't delete selected blocks" }
    : { single: '已选择区块', multi: (n: number) => `已选择 ${n} 个区块`, copied: (n: number) => `已复制 ${n} 个区块`, copyFailed: '所选区块复制失败', deleted: (n: number) => `已删除 ${n} 个区块`, deleteFailed: '所选区块删除失败' };

const selectedOf = (state: EditorState): Selected => selectionKey.getState(state) ?? NOTHING;
export const blockSelectionOf = (state: EditorState): BlockSelection => selectedOf(state).blocks;
export const listItemSelectionOf = (state: EditorState): ListItemSelection | null => selectedOf(state).items;

export function clearBlockSelection(view: EditorView): void {
  const { blocks, items } = selectedOf(view.state);
  if (blocks.indices.size > 0 || items) view.dispatch(view.state.tr.setMeta(selectionKey, NOTHING));
}

// Where each selected block or item starts.
function selectedPositions(state: EditorState): number[] {
  const { blocks, items } = selectedOf(state);
  if (items) return items.ids.map(listItemPosition).sort((a, b) => a - b);
  return [...blocks.indices].sort((a, b) => a - b).map((index) => blockPosition(state.doc, index));
}

function decorations(state: EditorState): DecorationSet {
  const positions = selectedPositions(state);
  if (positions.length === 0) return DecorationSet.empty;
  const name = positions.length === 1 ? 'block-selected-single' : 'block-selected-multi';
  const found: Decoration[] = [];
  for (const pos of positions) {
    const node = state.doc.nodeAt(pos);
    if (node) found.push(Decoration.node(pos, pos + node.nodeSize, { class: name, 'aria-describedby': 'tiru-block-state-status' }));
  }
  return DecorationSet.create(state.doc, found);
}

// A Cmd/Ctrl- or Shift-click on an item, by the block rules over the list's items in document order.
function itemClickSelection(current: ListItemSelection | null, listPos: number, order: readonly string[], id: string, keys: { toggle: boolean; range: boolean }): ListItemSelection {
  const same = current?.listPos === listPos ? current : null;
  const anchor = same?.anchor ? order.indexOf(same.anchor) : -1;
  const blocks: BlockSelection = { indices: new Set((same?.ids ?? []).map((item) => order.indexOf(item)).filter((at) => at >= 0)), anchor: anchor < 0 ? null : anchor };
  const next = clickSelection(blocks, order.indexOf(id), keys, () => false);
  return { listPos, ids: [...next.indices].sort((a, b) => a - b).map((at) => order[at]!), anchor: next.anchor === null ? null : order[next.anchor]! };
}

// The top-level block level with a height on the page, found at the editor's text column.
export function blockIndexAt(view: EditorView, top: number): number | null {
  const box = view.dom.getBoundingClientRect();
  const padding = Number.parseFloat(getComputedStyle(view.dom).paddingLeft) || 72;
  const left = Math.min(box.left + padding + 12, box.right - 8);
  const found = view.posAtCoords({ left, top });
  if (!found) return null;
  const index = view.state.doc.resolve(found.inside >= 0 ? found.inside : found.pos).index(0);
  return index < view.state.doc.childCount ? index : null;
}

export function blockSelectionPlugin(options: BlockSelectionOptions): Plugin<Selected> {
  const text = texts(options.language);
  const set = (view: EditorView, selection: Selected) => {
    view.dispatch(view.state.tr.setMeta(selectionKey, selection));
    const count = selectedPositions(view.state).length;
    const status = options.statusElement();
    if (status) status.textContent = count === 0 ? '' : count === 1 ? text.single : text.multi(count);
  };
  const selectedIndices = (state: EditorState) => withFoldedSections(state, blockSelectionOf(state).indices);
  // The selected items as one run of siblings (nested items travel with their parents).
  const selectedRun = (state: EditorState) => {
    const items = listItemSelectionOf(state);
    const snapshot = items && listSnapshot(state.doc, items.listPos);
    return snapshot ? itemRun(state.doc, snapshot, items!.ids) : null;
  };

  const copy = (view: EditorView) => {
    const items = listItemSelectionOf(view.state);
    const run = items && selectedRun(view.state);
    if (items && !run) return options.notice(text.copyFailed, 2600);
    const { indices, widened } = selectedIndices(view.state);
    const blocks = run ? [itemsAsList(run)] : blockNodes(view.state.doc, indices);
    const count = items ? items.ids.length : indices.length;
    let markdown: string;
    try {
      markdown = run ? blocksMarkdown(view.state.doc.type.create(null, blocks), [0], false, options.write) : blocksMarkdown(view.state.doc, indices, widened, options.write);
    } catch {
      return options.notice(text.copyFailed, 2600);
    }
    copyBlocks(view, { blocks, markdown, documentPath: options.documentPath }).then(
      () => options.notice(text.copied(count), 1500),
      () => options.notice(text.copyFailed, 2600),
    );
  };
  const remove = (view: EditorView) => {
    const items = listItemSelectionOf(view.state);
    const { indices } = selectedIndices(view.state);
    if (!items && indices.some((index) => isProtectedBlock(view.state.doc, index, options.newDocument))) return;
    const run = items && selectedRun(view.state);
    const tr = items ? run && deleteItems(view.state, run) : deleteBlocks(view.state, indices);
    if (!tr) return options.notice(text.deleteFailed, 2600);
    view.dispatch(tr);
    set(view, NOTHING);
    view.focus();
    options.notice(text.deleted(items ? items.ids.length : indices.length), 1500);
  };

  return new Plugin<Selected>({
    key: selectionKey,
    state: {
      init: () => NOTHING,
      apply: (tr, selection) => (tr.getMeta(selectionKey) as Selected | undefined) ?? (tr.docChanged ? NOTHING : selection),
    },
    props: { decorations },
    view(view) {
      const host = view.dom.parentElement ?? view.dom;
      const overlays = selectionOverlays(host, (count) => (count === 1 ? text.single : text.multi(count)));
      const selectedElements = () => selectedPositions(view.state).map((pos) => view.nodeDOM(pos)).filter((dom): dom is HTMLElement => dom instanceof HTMLElement);
      const onPointerDown = (event: PointerEvent) => {
        const grip = (event.target as Element | null)?.closest?.(GRIP);
        const toggle = event.ctrlKey || event.metaKey;
        if (!grip) {
          if (selectedPositions(view.state).length > 0 && view.dom.contains(event.target as globalThis.Node)) set(view, NOTHING);
          return;
        }
        if (!toggle && !event.shiftKey) return;
        event.preventDefault();
        event.stopPropagation();
        const box = grip.getBoundingClientRect();
        const y = box.top + box.height / 2;
        const index = blockIndexAt(view, y);
        if (index === null) return;
        const keys = { toggle, range: event.shiftKey };
        // Beside a list the clicks pick its items.
        const listPos = blockPosition(view.state.doc, index);
        const snapshot = listSnapshot(view.state.doc, listPos);
        const item = snapshot && listItemAt(view, snapshot, y);
        if (snapshot && item) {
          const order = snapshot.entries.map((entry) => entry.id);
          return set(view, { blocks: NO_BLOCKS, items: itemClickSelection(listItemSelectionOf(view.state), listPos, order, item.id, keys) });
        }
        const isProtected = (at: number) => isProtectedBlock(view.state.doc, at, options.newDocument);
        set(view, { blocks: clickSelection(blockSelectionOf(view.state), index, keys, isProtected), items: null });
      };
      const onKeyDown = (event: KeyboardEvent) => {
        if (selectedPositions(view.state).length === 0 || view.composing) return;
        const primary = event.ctrlKey || event.metaKey;
        if (event.key === 'Escape') set(view, NOTHING);
        else if (primary && event.key.toLowerCase() === 'c' && !event.shiftKey && !event.altKey) copy(view);
        else if (event.key === 'Backspace' || event.key === 'Delete') remove(view);
        else return;
        event.preventDefault();
        event.stopImmediatePropagation();
      };
      host.addEventListener('pointerdown', onPointerDown, true);
      window.addEventListener('keydown', onKeyDown, true);
      return {
        // Every change may move or re-render the selected blocks.
        update: () => overlays.show(selectedElements),
        destroy() {
          overlays.dispose();
          host.removeEventListener('pointerdown', onPointerDown, true);
          window.removeEventListener('keydown', onKeyDown, true);
        },
      };
    },
  });
}
