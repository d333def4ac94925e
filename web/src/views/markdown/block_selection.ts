// Selecting whole blocks with Cmd/Ctrl- and Shift-clicks on the block handle's grip, with
// the keys that act on them: copy as Markdown, delete, Escape to let go.
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey, type EditorState } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet, type EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { blockNodes, blocksMarkdown, clickSelection, deleteBlocks, isProtectedBlock, NO_BLOCKS, withFoldedSections, type BlockSelection } from '../../markdown/editor/block_operations';
import { copyBlocks } from './block_clipboard';
import type { ShowNotice } from './editor_notice';
import { selectionOverlays } from './block_selection_overlays';

const selectionKey = new PluginKey<BlockSelection>('tiru-block-selection');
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

export const blockSelectionOf = (state: EditorState): BlockSelection => selectionKey.getState(state) ?? NO_BLOCKS;

export function clearBlockSelection(view: EditorView): void {
  if (blockSelectionOf(view.state).indices.size > 0) view.dispatch(view.state.tr.setMeta(selectionKey, NO_BLOCKS));
}

function decorations(state: EditorState): DecorationSet {
  const { indices } = blockSelectionOf(state);
  if (indices.size === 0) return DecorationSet.empty;
  const name = indices.size === 1 ? 'block-selected-single' : 'block-selected-multi';
  const found: Decoration[] = [];
  state.doc.forEach((node, pos, index) => {
    if (indices.has(index)) found.push(Decoration.node(pos, pos + node.nodeSize, { class: name, 'aria-describedby': 'tiru-block-state-status' }));
  });
  return DecorationSet.create(state.doc, found);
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

export function blockSelectionPlugin(options: BlockSelectionOptions): Plugin<BlockSelection> {
  const text = texts(options.language);
  const set = (view: EditorView, selection: BlockSelection) => {
    view.dispatch(view.state.tr.setMeta(selectionKey, selection));
    const status = options.statusElement();
    if (status) status.textContent = selection.indices.size === 0 ? '' : selection.indices.size === 1 ? text.single : text.multi(selection.indices.size);
  };
  const selectedIndices = (state: EditorState) => withFoldedSections(state, blockSelectionOf(state).indices);

  const copy = (view: EditorView) => {
    const { indices, widened } = selectedIndices(view.state);
    let markdown: string;
    try {
      markdown = blocksMarkdown(view.state.doc, indices, widened, options.write);
    } catch {
      return options.notice(text.copyFailed, 2600);
    }
    copyBlocks(view, { blocks: blockNodes(view.state.doc, indices), markdown, documentPath: options.documentPath }).then(
      () => options.notice(text.copied(indices.length), 1500),
      () => options.notice(text.copyFailed, 2600),
    );
  };
  const remove = (view: EditorView) => {
    const { indices } = selectedIndices(view.state);
    if (indices.some((index) => isProtectedBlock(view.state.doc, index, options.newDocument))) return;
    const tr = deleteBlocks(view.state, indices);
    if (!tr) return options.notice(text.deleteFailed, 2600);
    view.dispatch(tr);
    set(view, NO_BLOCKS);
    view.focus();
    options.notice(text.deleted(indices.length), 1500);
  };

  return new Plugin<BlockSelection>({
    key: selectionKey,
    state: {
      init: () => NO_BLOCKS,
      apply: (tr, selection) => (tr.getMeta(selectionKey) as BlockSelection | undefined) ?? (tr.docChanged ? NO_BLOCKS : selection),
    },
    props: { decorations },
    view(view) {
      const host = view.dom.parentElement ?? view.dom;
      const overlays = selectionOverlays(host, (count) => (count === 1 ? text.single : text.multi(count)));
      const selectedElements = () => {
        const { indices } = blockSelectionOf(view.state);
        const found: HTMLElement[] = [];
        view.state.doc.forEach((_node, pos, index) => {
          const dom = indices.has(index) ? view.nodeDOM(pos) : null;
          if (dom instanceof HTMLElement) found.push(dom);
        });
        return found;
      };
      const onPointerDown = (event: PointerEvent) => {
        const grip = (event.target as Element | null)?.closest?.(GRIP);
        const toggle = event.ctrlKey || event.metaKey;
        if (!grip) {
          if (blockSelectionOf(view.state).indices.size > 0 && view.dom.contains(event.target as globalThis.Node)) set(view, NO_BLOCKS);
          return;
        }
        if (!toggle && !event.shiftKey) return;
        event.preventDefault();
        event.stopPropagation();
        const box = grip.getBoundingClientRect();
        const index = blockIndexAt(view, box.top + box.height / 2);
        if (index === null) return;
        const isProtected = (at: number) => isProtectedBlock(view.state.doc, at, options.newDocument);
        set(view, clickSelection(blockSelectionOf(view.state), index, { toggle, range: event.shiftKey }, isProtected));
      };
      const onKeyDown = (event: KeyboardEvent) => {
        if (blockSelectionOf(view.state).indices.size === 0 || view.composing) return;
        const primary = event.ctrlKey || event.metaKey;
        if (event.key === 'Escape') set(view, NO_BLOCKS);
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
