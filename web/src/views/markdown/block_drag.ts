// Reordering blocks and list items by dragging the block handle's grip with the pointer: a
// ghost follows it, a line shows where the blocks land, the editor scrolls near its edges and
// the release moves everything in one step. Escape, a cancelled pointer or a lost capture
// leave the document alone.
import { Plugin, PluginKey, type EditorState } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet, type EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { edgeScrollSpeed } from '../../markdown/editor/block_drop';
import { blockPosition, isProtectedBlock, moveBlocks, withFoldedSections } from '../../markdown/editor/block_operations';
import { applyListDrop, dropListItemsOutside, listSnapshot } from '../../markdown/editor/list_drop';
import { LIST_INDENT_WIDTH } from '../../markdown/editor/list_drop_plan';
import { blockIndexAt, blockSelectionOf, clearBlockSelection, GRIP, listItemSelectionOf } from './block_selection';
import { buildDragGhost } from './drag_ghost';
import { dropAt, type DragSource, type DropAt } from './drag_drop_target';
import { listItemAt } from './list_targets';
import type { ShowNotice } from './editor_notice';
import './block_drag.css';

export interface BlockDragOptions {
  language: UiLanguage;
  newDocument: boolean;
  notice: ShowNotice;
}

interface DragMarks {
  sources: number[];
  target: number | null;
}

const marksKey = new PluginKey<DragMarks>('tiru-block-drag');
const NO_MARKS: DragMarks = { sources: [], target: null };
const START_DISTANCE = 4;
const GHOST_OFFSET = { x: 18, y: -19 };
const GHOST_INSET = { x: 12, y: 10 };
const UNMEASURED_GHOST = { width: 260, height: 96 };
const NOTICE_MS = 2600;

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { listMove: "Couldn't move this list item", listLevel: "Couldn't change this list level" }
    : { listMove: '列表项没有移动', listLevel: '列表层级没有改变' };

function markDecorations(state: EditorState): DecorationSet {
  const marks = marksKey.getState(state) ?? NO_MARKS;
  const found: Decoration[] = [];
  const mark = (pos: number, attrs: Record<string, string>) => {
    const node = state.doc.nodeAt(pos);
    if (node) found.push(Decoration.node(pos, pos + node.nodeSize, attrs));
  };
  for (const pos of marks.sources) mark(pos, { class: 'is-block-drag-source', 'data-tiru-drag-count': String(marks.sources.length) });
  if (marks.target !== null && !marks.sources.includes(marks.target)) mark(marks.target, { class: 'is-block-drag-target' });
  return found.length === 0 ? DecorationSet.empty : DecorationSet.create(state.doc, found);
}

// The list item a press at the height starts, with the selected items of its list when it is one of them.
export function listSourceAt(view: EditorView, index: number, x: number, y: number): DragSource['list'] {
  const { state } = view;
  const listPos = blockPosition(state.doc, index);
  const snapshot = listSnapshot(state.doc, listPos);
  const item = snapshot && listItemAt(view, snapshot, y);
  if (!snapshot || !item) return null;
  const selected = listItemSelectionOf(state);
  const sourceIds = selected?.listPos === listPos && selected.ids.includes(item.id) ? [...selected.ids] : [item.id];
  return { listPos, snapshot, sourceIds, rootLeft: x - item.depth * LIST_INDENT_WIDTH };
}

function sourceAt(view: EditorView, x: number, y: number, newDocument: boolean): DragSource | null {
  const index = blockIndexAt(view, y);
  if (index === null) return null;
  const selected = blockSelectionOf(view.state).indices;
  if (!selected.has(index)) {
    const list = listSourceAt(view, index, x, y);
    if (list) return { indices: [index], list, newDocument };
  }
  const indices = withFoldedSections(view.state, selected.has(index) ? selected : [index]).indices;
  return { indices, list: null, newDocument };
}

function sourcePositions(view: EditorView, source: DragSource): number[] {
  if (!source.list) return source.indices.map((index) => blockPosition(view.state.doc, index));
  const byId = new Map(source.list.snapshot.entries.map((entry) => [entry.id, entry.pos]));
  return source.list.sourceIds.map((id) => byId.get(id)!);
}

interface Session {
  pointerId: number;
  start: { x: number; y: number };
  last: { x: number; y: number };
  source: DragSource;
  began: boolean;
  elements: HTMLElement[];
  line: HTMLElement | null;
  ghost: HTMLElement | null;
  drop: DropAt | null;
  scrollFrame: number;
}

export function blockDragPlugin(options: BlockDragOptions): Plugin<DragMarks> {
  const text = texts(options.language);
  return new Plugin<DragMarks>({
    key: marksKey,
    state: {
      init: () => NO_MARKS,
      apply: (tr, marks) => (tr.getMeta(marksKey) as DragMarks | undefined) ?? (tr.docChanged ? NO_MARKS : marks),
    },
    props: { decorations: markDecorations },
    view(view) {
      // Presses are heard where the handle lives; the canvas around the editor scrolls.
      const root = view.dom.parentElement ?? view.dom;
      let host = root;
      let session: Session | null = null;
      const setMarks = (marks: DragMarks) => view.dispatch(view.state.tr.setMeta(marksKey, marks));

      const placeGhost = (current: Session) => {
        const ghost = current.ghost!;
        const width = ghost.offsetWidth || UNMEASURED_GHOST.width;
        const height = ghost.offsetHeight || UNMEASURED_GHOST.height;
        const left = Math.min(window.innerWidth - GHOST_INSET.x - width, Math.max(GHOST_INSET.x, current.last.x + GHOST_OFFSET.x));
        const top = Math.min(window.innerHeight - GHOST_INSET.y - height, Math.max(GHOST_INSET.y, current.last.y + GHOST_OFFSET.y));
        ghost.style.transform = `translate(${left}px, ${top}px)`;
      };

      const showDrop = (current: Session) => {
        const found = dropAt(view, current.source, current.last.x, current.last.y, host.getBoundingClientRect(), options.language);
        current.drop = found;
        current.ghost!.classList.toggle('is-outside', !found);
        const line = current.line!;
        line.hidden = !found;
        line.classList.toggle('is-list-depth', found?.drop.kind === 'list');
        if (found?.line.label) line.dataset.depthLabel = found.line.label;
        else delete line.dataset.depthLabel;
        if (found) Object.assign(line.style, { left: `${found.line.left}px`, top: `${found.line.top}px`, width: `${found.line.width}px` });
        const target = found?.target ?? null;
        const marks = marksKey.getState(view.state) ?? NO_MARKS;
        if (marks.target !== target) setMarks({ ...marks, target });
        if (!found) stopScrolling(current);
      };

      const stopScrolling = (current: Session) => {
        cancelAnimationFrame(current.scrollFrame);
        current.scrollFrame = 0;
      };
      const scrollStep = () => {
        const current = session;
        if (!current) return;
        current.scrollFrame = 0;
        const box = host.getBoundingClientRect();
        const speed = edgeScrollSpeed(current.last.y, box.top, box.bottom);
        if (speed === 0 || !current.drop) return;
        const before = host.scrollTop;
        host.scrollTop += speed;
        if (host.scrollTop === before) return;
        showDrop(current);
        if (current.drop) current.scrollFrame = requestAnimationFrame(scrollStep);
      };

      const begin = (current: Session): boolean => {
        const positions = sourcePositions(view, current.source);
        const isProtected = current.source.indices.some((index) => isProtectedBlock(view.state.doc, index, options.newDocument));
        if (isProtected) return false;
        current.began = true;
        current.elements = positions.map((pos) => view.nodeDOM(pos)).filter((node): node is HTMLElement => node instanceof HTMLElement);
        host.setPointerCapture?.(current.pointerId);
        host.classList.add('is-block-pointer-dragging');
        window.getSelection()?.removeAllRanges();
        const line = document.createElement('div');
        line.className = 'editor-block-drop-line';
        line.setAttribute('aria-hidden', 'true');
        line.hidden = true;
        const width = current.elements[0]?.getBoundingClientRect().width ?? 0;
        current.ghost = buildDragGhost(current.elements, width, window.innerWidth, options.language);
        current.line = line;
        document.body.append(line, current.ghost);
        setMarks({ sources: positions, target: null });
        return true;
      };

      let destroyed = false;
      const end = () => {
        const current = session;
        session = null;
        if (!current) return;
        removeWindowListeners();
        if (!current.began) return;
        stopScrolling(current);
        current.line?.remove();
        current.ghost?.remove();
        host.classList.remove('is-block-pointer-dragging');
        if (host.hasPointerCapture?.(current.pointerId)) host.releasePointerCapture(current.pointerId);
        if (!destroyed) setMarks(NO_MARKS);
      };

      const release = (current: Session) => {
        const found = current.drop;
        end();
        if (!found) return;
        const { drop } = found;
        const { state } = view;
        if (drop.kind === 'outside') {
          const tr = dropListItemsOutside(state, drop.itemPositions, drop.target);
          if (!tr) return options.notice(text.listMove, NOTICE_MS);
          view.dispatch(tr.scrollIntoView());
        } else if (drop.kind === 'list') {
          const tr = applyListDrop(state, { ...drop, indentWidth: LIST_INDENT_WIDTH });
          if (!tr) return options.notice(text.listLevel, NOTICE_MS);
          view.dispatch(tr.scrollIntoView());
        } else {
          const tr = moveBlocks(state, current.source.indices, drop.destination);
          if (!tr) return;
          view.dispatch(tr);
        }
        clearBlockSelection(view);
        view.focus();
      };

      const onPointerMove = (event: PointerEvent) => {
        const current = session;
        if (!current || event.pointerId !== current.pointerId) return;
        current.last = { x: event.clientX, y: event.clientY };
        if (!current.began) {
          if (Math.hypot(event.clientX - current.start.x, event.clientY - current.start.y) <= START_DISTANCE) return;
          if (!begin(current)) return end();
        }
        event.preventDefault();
        placeGhost(current);
        showDrop(current);
        if (current.drop && !current.scrollFrame) {
          const box = host.getBoundingClientRect();
          if (edgeScrollSpeed(current.last.y, box.top, box.bottom) !== 0) current.scrollFrame = requestAnimationFrame(scrollStep);
        }
      };
      const onPointerUp = (event: PointerEvent) => {
        const current = session;
        if (!current || event.pointerId !== current.pointerId) return;
        if (current.began) release(current);
        else end();
      };
      const onCancel = (event: PointerEvent) => {
        if (session && event.pointerId === session.pointerId) end();
      };
      const onKeyDown = (event: KeyboardEvent) => {
        if (event.key !== 'Escape' || !session?.began) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        end();
      };
      const removeWindowListeners = () => {
        window.removeEventListener('pointermove', onPointerMove, true);
        window.removeEventListener('pointerup', onPointerUp, true);
        window.removeEventListener('pointercancel', onCancel, true);
        window.removeEventListener('keydown', onKeyDown, true);
        host.removeEventListener('lostpointercapture', onCancel);
      };

      const onPointerDown = (event: PointerEvent) => {
        const grip = (event.target as Element | null)?.closest?.(GRIP);
        if (!grip || event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey || event.altKey || !view.editable) return;
        end();
        host = root.closest<HTMLElement>('.editor-canvas') ?? root;
        const handle = grip.closest<HTMLElement>('.milkdown-block-handle');
        if (handle) handle.draggable = false;
        const box = grip.getBoundingClientRect();
        const y = box.top + box.height / 2;
        const source = sourceAt(view, event.clientX, y, options.newDocument);
        if (!source) return;
        const at = { x: event.clientX, y: event.clientY };
        session = { pointerId: event.pointerId, start: at, last: at, source, began: false, elements: [], line: null, ghost: null, drop: null, scrollFrame: 0 };
        window.addEventListener('pointermove', onPointerMove, true);
        window.addEventListener('pointerup', onPointerUp, true);
        window.addEventListener('pointercancel', onCancel, true);
        window.addEventListener('keydown', onKeyDown, true);
        host.addEventListener('lostpointercapture', onCancel);
      };
      // The handle's own drag and drop would move a copy through the clipboard: it stays off.
      const onDragStart = (event: DragEvent) => {
        if ((event.target as Element | null)?.closest?.('.milkdown-block-handle')) event.preventDefault();
      };
      root.addEventListener('pointerdown', onPointerDown, true);
      root.addEventListener('dragstart', onDragStart, true);
      return {
        destroy() {
          destroyed = true;
          end();
          root.removeEventListener('pointerdown', onPointerDown, true);
          root.removeEventListener('dragstart', onDragStart, true);
        },
      };
    },
  });
}
