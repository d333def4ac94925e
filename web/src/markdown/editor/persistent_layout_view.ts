// How a layout shows in the editor: its columns side by side (stacked when narrow), each block
// with a handle to select it and drag it within the layout.
import type { Node } from '@milkdown/kit/prose/model';
import { redo, undo } from '@milkdown/kit/prose/history';
import { NodeSelection } from '@milkdown/kit/prose/state';
import type { EditorView, NodeView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate.ts';
import { parseHtmlFragment } from '../html_fragment.ts';
import { isValidLayoutModel, type LayoutModel } from '../layout_columns.ts';
import { layoutBlockKey, moveLayoutBlocks, parseLayoutBlockKey, type LayoutBlockRef } from '../layout_edit.ts';
import { isImageRow } from '../layout_images.ts';

export const STACK_BELOW_PX = 680;
const DRAG_START_PX = 4;

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { layout: (n: number) => `${n} column layout`, column: (n: number) => `Column ${n}`, handle: (c: number, b: number) => `Move block ${b} in column ${c}`, blocks: (n: number) => `${n} blocks`, block: 'Block' }
    : { layout: (n: number) => `${n} 列分栏`, column: (n: number) => `第 ${n} 列`, handle: (c: number, b: number) => `移动第 ${c} 列第 ${b} 块`, blocks: (n: number) => `${n} 个块`, block: '内容块' };

export const isStacked = (width: number): boolean => width < STACK_BELOW_PX;

interface Press {
  pointerId: number;
  sources: LayoutBlockRef[];
  x: number;
  y: number;
  dragging: boolean;
  drop: LayoutBlockRef | null;
}

export interface LayoutViewOptions {
  language: UiLanguage;
  imageUrl?(source: string): string;
}

export class PersistentLayoutView implements NodeView {
  readonly dom: HTMLElement;
  private node: Node;
  private selected = new Set<string>();
  private anchor: string | null = null;
  private press: Press | null = null;
  private ghost: HTMLElement | null = null;
  private indicator: HTMLElement | null = null;
  private focusKey: string | null = null;
  private imageColumns: string | null = null;
  private readonly resize: ResizeObserver;
  private readonly text: ReturnType<typeof texts>;

  constructor(node: Node, private readonly view: EditorView, private readonly getPos: () => number | undefined, private readonly options: LayoutViewOptions) {
    this.node = node;
    this.text = texts(options.language);
    this.dom = document.createElement('div');
    this.dom.className = 'tiru-persistent-layout-view';
    this.dom.dataset.tiruLayoutView = '1';
    this.dom.draggable = false;
    this.dom.setAttribute('role', 'group');
    this.dom.contentEditable = 'false';
    this.dom.addEventListener('pointerdown', this.onPointerDown);
    this.dom.addEventListener('keydown', this.onKeyDown);
    this.dom.addEventListener('dragstart', this.onNativeDrag);
    this.resize = new ResizeObserver(() => this.applyStacking());
    this.resize.observe(this.dom);
    this.render();
  }

  private get model(): LayoutModel {
    return this.node.attrs.model as LayoutModel;
  }

  update(node: Node): boolean {
    if (node.type !== this.node.type) return false;
    if (node.attrs.model !== this.node.attrs.model) {
      this.node = node;
      this.render();
    }
    return true;
  }

  stopEvent(event: Event): boolean {
    if (this.press) return true;
    const target = event.target as Element | null;
    return Boolean(target?.closest?.('.tiru-persistent-layout-drag-handle')) && /^(pointer|mouse|click|dragstart|keydown)/.test(event.type);
  }

  ignoreMutation(): boolean {
    return true;
  }

  selectNode(): void {
    this.dom.classList.add('ProseMirror-selectednode');
  }

  deselectNode(): void {
    this.dom.classList.remove('ProseMirror-selectednode');
  }

  destroy(): void {
    this.cancelDrag();
    this.resize.disconnect();
    this.dom.removeEventListener('pointerdown', this.onPointerDown);
    this.dom.removeEventListener('keydown', this.onKeyDown);
    this.dom.removeEventListener('dragstart', this.onNativeDrag);
  }

  private render(): void {
    const model = this.model;
    if (!isValidLayoutModel(model)) return void this.dom.replaceChildren();
    this.dom.dataset.tiruLayoutVersion = String(model.version);
    this.dom.setAttribute('aria-label', this.text.layout(model.columns.length));
    this.dom.classList.toggle('is-image-row', isImageRow(model));
    const columns = model.columns.map((column) => {
      const section = document.createElement('section');
      section.className = 'tiru-persistent-layout-column';
      section.dataset.tiruLayoutColumn = String(column.index);
      section.setAttribute('aria-label', this.text.column(column.index + 1));
      section.append(...column.blocks.map((block, blockIndex) => this.blockElement(column.index, blockIndex, block.html)));
      return section;
    });
    this.dom.replaceChildren(...columns);
    this.selected = new Set([...this.selected].filter((key) => this.handle(key)));
    this.markSelected();
    this.sizeImageRow();
    this.applyStacking();
    this.restoreFocus();
  }

  private blockElement(columnIndex: number, blockIndex: number, html: string): HTMLElement {
    const block = document.createElement('div');
    block.className = 'tiru-persistent-layout-block';
    block.dataset.tiruLayoutBlock = String(blockIndex);
    const handle = document.createElement('button');
    handle.type = 'button';
    handle.className = 'tiru-persistent-layout-drag-handle';
    handle.draggable = false;
    handle.dataset.tiruLayoutDragHandle = '1';
    handle.dataset.tiruLayoutDragColumnIndex = String(columnIndex);
    handle.dataset.tiruLayoutDragBlockIndex = String(blockIndex);
    handle.setAttribute('aria-label', this.text.handle(columnIndex + 1, blockIndex + 1));
    handle.textContent = '⠿';
    const content = parseHtmlFragment(html);
    const resolve = this.options.imageUrl;
    if (resolve) content.querySelectorAll('img[src]').forEach((image) => image.setAttribute('src', resolve(image.getAttribute('src')!)));
    block.append(handle, document.importNode(content, true));
    return block;
  }

  private handle(key: string): HTMLElement | null {
    const ref = parseLayoutBlockKey(key);
    return ref ? this.dom.querySelector<HTMLElement>(`[data-tiru-layout-drag-column-index="${ref.columnIndex}"][data-tiru-layout-drag-block-index="${ref.blockIndex}"]`) : null;
  }

  private applyStacking(): void {
    const width = this.dom.clientWidth || this.dom.parentElement?.clientWidth || 800;
    const stacked = isStacked(width);
    if (stacked) this.dom.dataset.stacked = 'true';
    else delete this.dom.dataset.stacked;
    this.dom.style.display = 'grid';
    this.dom.style.gridTemplateColumns = stacked ? '1fr' : (this.imageColumns ?? this.model.widths.map((width) => `${width}fr`).join(' '));
  }

  // An even image row gives each image the room its own shape asks for, once all have loaded.
  private sizeImageRow(): void {
    const widths = this.model.widths;
    this.imageColumns = null;
    if (!this.dom.classList.contains('is-image-row') || Math.max(...widths) - Math.min(...widths) > 1) return;
    const images = Array.from(this.dom.querySelectorAll('img'));
    const apply = () => {
      if (!images.every((image) => image.complete && image.naturalWidth > 0 && image.naturalHeight > 0)) return;
      this.imageColumns = images.map((image) => `${(image.naturalWidth / image.naturalHeight).toFixed(4)}fr`).join(' ');
      this.applyStacking();
    };
    images.forEach((image) => image.addEventListener('load', apply, { once: true }));
    apply();
  }

  private markSelected(): void {
    this.dom.querySelectorAll('.tiru-persistent-layout-block').forEach((block) => {
      const handle = block.querySelector<HTMLElement>('.tiru-persistent-layout-drag-handle')!;
      const key = layoutBlockKey({ columnIndex: Number(handle.dataset.tiruLayoutDragColumnIndex), blockIndex: Number(handle.dataset.tiruLayoutDragBlockIndex) });
      block.classList.toggle('is-layout-drag-selected', this.selected.has(key));
    });
  }

  private restoreFocus(): void {
    if (this.focusKey === null) return;
    const handle = this.handle(this.focusKey) ?? this.dom.querySelector<HTMLElement>('.tiru-persistent-layout-drag-handle');
    this.focusKey = null;
    handle?.focus({ preventScroll: true });
  }

  private selectLayout(): void {
    const pos = this.getPos();
    if (pos === undefined || this.view.state.doc.nodeAt(pos) !== this.node) return;
    this.view.dispatch(this.view.state.tr.setSelection(NodeSelection.create(this.view.state.doc, pos)));
  }

  // Plain press selects one block (or keeps a multi-block selection it is part of); Ctrl or
  // Cmd toggles; Shift selects the run from the anchor in reading order.
  private choose(key: string, event: PointerEvent): void {
    const order = this.model.columns.flatMap((column) => column.blocks.map((_, blockIndex) => layoutBlockKey({ columnIndex: column.index, blockIndex })));
    if (event.shiftKey && this.anchor !== null && order.includes(this.anchor)) {
      const [from, to] = [order.indexOf(this.anchor), order.indexOf(key)].sort((a, b) => a - b);
      this.selected = new Set(order.slice(from, to! + 1));
    } else if (event.ctrlKey || event.metaKey) {
      if (this.selected.has(key)) this.selected.delete(key);
      else this.selected.add(key);
      this.anchor = key;
    } else if (!(this.selected.has(key) && this.selected.size > 1)) {
      this.selected = new Set([key]);
      this.anchor = key;
    }
    this.markSelected();
  }

  private readonly onPointerDown = (event: PointerEvent) => {
    const handle = (event.target as Element).closest?.<HTMLElement>('.tiru-persistent-layout-drag-handle');
    if (!handle || event.button !== 0 || !this.view.editable) return;
    event.preventDefault();
    const key = layoutBlockKey({ columnIndex: Number(handle.dataset.tiruLayoutDragColumnIndex), blockIndex: Number(handle.dataset.tiruLayoutDragBlockIndex) });
    this.choose(key, event);
    this.selectLayout();
    handle.focus({ preventScroll: true });
    const sources = [...this.selected].map(parseLayoutBlockKey).filter((ref): ref is LayoutBlockRef => ref !== null);
    if (sources.length === 0) return;
    this.press = { pointerId: event.pointerId, sources, x: event.clientX, y: event.clientY, dragging: false, drop: null };
    handle.setPointerCapture?.(event.pointerId);
    handle.addEventListener('pointermove', this.onPointerMove);
    handle.addEventListener('pointerup', this.onPointerUp);
    handle.addEventListener('pointercancel', this.cancelDrag);
    handle.addEventListener('lostpointercapture', this.cancelDrag);
    window.addEventListener('keydown', this.onDragKey, true);
    window.addEventListener('blur', this.cancelDrag);
  };

  private readonly onPointerMove = (event: PointerEvent) => {
    const press = this.press;
    if (!press || event.pointerId !== press.pointerId) return;
    if (!press.dragging) {
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) < DRAG_START_PX) return;
      press.dragging = true;
      this.dom.dataset.dragging = 'true';
      this.ghost = this.makeGhost(press.sources);
      document.body.append(this.ghost);
    }
    Object.assign(this.ghost!.style, { left: `${event.clientX + 12}px`, top: `${event.clientY + 12}px` });
    const drop = this.dropPlace(event.clientX, event.clientY);
    press.drop = drop && moveLayoutBlocks(this.model, press.sources, drop) ? drop : null;
    this.showIndicator(press.drop);
  };

  private readonly onPointerUp = (event: PointerEvent) => {
    const press = this.press;
    if (!press || event.pointerId !== press.pointerId) return;
    const drop = press.dragging ? press.drop : null;
    this.endPress();
    if (!drop) return;
    const pos = this.getPos();
    const move = moveLayoutBlocks(this.model, press.sources, drop);
    if (pos === undefined || !move || this.view.state.doc.nodeAt(pos) !== this.node) return;
    this.selected = new Set(move.moved.map(layoutBlockKey));
    this.anchor = layoutBlockKey(move.moved[0]!);
    const tr = this.view.state.tr.setNodeAttribute(pos, 'model', move.model);
    this.view.dispatch(tr.setSelection(NodeSelection.create(tr.doc, pos)));
    requestAnimationFrame(() => {
      const handle = this.handle(layoutBlockKey(move.moved[0]!));
      handle?.focus({ preventScroll: true });
      handle?.scrollIntoView({ block: 'nearest' });
    });
  };

  private readonly onDragKey = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    this.cancelDrag();
  };

  private readonly cancelDrag = () => {
    if (this.press) this.endPress();
  };

  private endPress(): void {
    const handles = this.dom.querySelectorAll('.tiru-persistent-layout-drag-handle');
    handles.forEach((handle) => {
      handle.removeEventListener('pointermove', this.onPointerMove as EventListener);
      handle.removeEventListener('pointerup', this.onPointerUp as EventListener);
      handle.removeEventListener('pointercancel', this.cancelDrag);
      handle.removeEventListener('lostpointercapture', this.cancelDrag);
    });
    window.removeEventListener('keydown', this.onDragKey, true);
    window.removeEventListener('blur', this.cancelDrag);
    this.press = null;
    delete this.dom.dataset.dragging;
    this.ghost?.remove();
    this.ghost = null;
    this.showIndicator(null);
  }

  private makeGhost(sources: readonly LayoutBlockRef[]): HTMLElement {
    const ghost = document.createElement('div');
    ghost.className = 'tiru-persistent-layout-drag-ghost';
    const only = sources.length === 1 ? this.handle(layoutBlockKey(sources[0]!))?.parentElement : null;
    const blockText = only ? (only.textContent ?? '').replace('⠿', '').trim() : '';
    ghost.textContent = sources.length > 1 ? this.text.blocks(sources.length) : blockText || this.text.block;
    return ghost;
  }

  // The column under the point, and the first of its blocks whose middle lies below it.
  private dropPlace(x: number, y: number): LayoutBlockRef | null {
    const sections = Array.from(this.dom.querySelectorAll<HTMLElement>('.tiru-persistent-layout-column'));
    const hit = document.elementsFromPoint(x, y).map((element) => element.closest<HTMLElement>('.tiru-persistent-layout-column')).find((section) => section && sections.includes(section));
    const column = hit ?? sections.find((section) => { const box = section.getBoundingClientRect(); return x >= box.left && x <= box.right; });
    if (!column) return null;
    const blocks = Array.from(column.querySelectorAll<HTMLElement>(':scope > .tiru-persistent-layout-block'));
    const below = blocks.findIndex((block) => { const box = block.getBoundingClientRect(); return box.top + box.height / 2 > y; });
    return { columnIndex: Number(column.dataset.tiruLayoutColumn), blockIndex: below === -1 ? blocks.length : below };
  }

  private showIndicator(drop: LayoutBlockRef | null): void {
    this.indicator?.remove();
    this.indicator = null;
    if (!drop) return;
    const column = this.dom.querySelector(`[data-tiru-layout-column="${drop.columnIndex}"]`);
    if (!column) return;
    this.indicator = document.createElement('div');
    this.indicator.className = 'tiru-persistent-layout-drop-indicator';
    column.insertBefore(this.indicator, column.querySelectorAll(':scope > .tiru-persistent-layout-block')[drop.blockIndex] ?? null);
  }

  private readonly onNativeDrag = (event: DragEvent) => {
    if ((event.target as Element).closest?.('.tiru-persistent-layout-drag-handle')) event.preventDefault();
  };

  private readonly onKeyDown = (event: KeyboardEvent) => {
    const handle = (event.target as Element).closest?.<HTMLElement>('.tiru-persistent-layout-drag-handle');
    if (!handle || !(event.ctrlKey || event.metaKey)) return;
    const key = event.key.toLowerCase();
    const command = key === 'z' ? (event.shiftKey ? redo : undo) : key === 'y' && event.ctrlKey ? redo : null;
    if (!command) return;
    event.preventDefault();
    this.focusKey = layoutBlockKey({ columnIndex: Number(handle.dataset.tiruLayoutDragColumnIndex), blockIndex: Number(handle.dataset.tiruLayoutDragBlockIndex) });
    command(this.view.state, this.view.dispatch);
    this.restoreFocus();
  };
}
