// Width handles beside the image under the pointer: dragging one outward widens the image
// (twice as fast when it is centred, as both sides move), and the release stores the new
// height ratio on the image block as one undoable step.
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import './image_width_handles.css';

type Side = 'left' | 'right';

const HANDLE_SHIFT_PX = 5;
const HANDLE_RAISE_PX = 22;
const HANDLE_HEIGHT_PX = 44;
const LEAVING_MARGIN_PX = 20;
const CENTRED_WITHIN_PX = 4;
const MIN_WIDTH_PX = 80;

export interface WidthDrag {
  side: Side;
  startX: number;
  startWidth: number;
  blockWidth: number;
  centred: boolean;
}

// The image's width for a pointer at `x`, kept between 80 px (or the block, when narrower)
// and the block's width.
export function draggedWidth(drag: WidthDrag, x: number): number {
  const outward = drag.side === 'right' ? x - drag.startX : drag.startX - x;
  const movement = outward * (drag.centred ? 2 : 1);
  return Math.min(drag.blockWidth, Math.max(Math.min(MIN_WIDTH_PX, drag.blockWidth), drag.startWidth + movement));
}

export const ratioFor = (height: number, unscaledHeight: number): number => Math.round((height / unscaledHeight) * 100) / 100;

interface Hovered {
  block: HTMLElement;
  image: HTMLImageElement;
}

function hoveredImage(view: EditorView, target: EventTarget | null): Hovered | null {
  const block = target instanceof Element ? target.closest<HTMLElement>('.milkdown-image-block') : null;
  if (!block || !view.dom.contains(block) || block.closest('[data-tiru-layout-view]')) return null;
  const image = block.querySelector<HTMLImageElement>('img');
  return image && image.complete && image.naturalWidth > 0 && image.naturalHeight > 0 ? { block, image } : null;
}

function imageNodeAt(view: EditorView, block: HTMLElement): { pos: number; node: Node } | null {
  const pos = view.posAtDOM(block, 0) - 1;
  for (const candidate of [pos, pos + 1]) {
    const node = candidate >= 0 ? view.state.doc.nodeAt(candidate) : null;
    if (node?.type.name === 'image-block') return { pos: candidate, node };
  }
  return null;
}

export function imageWidthHandlesPlugin(): Plugin {
  return new Plugin({
    view(view) {
      const root = view.dom.parentElement ?? view.dom;
      const handles = (['left', 'right'] as const).map((side) => {
        const handle = document.createElement('div');
        handle.className = `tiru-image-width-handle is-${side}`;
        handle.dataset.side = side;
        handle.hidden = true;
        document.body.append(handle);
        return handle;
      });
      let hovered: Hovered | null = null;
      let drag: (WidthDrag & Hovered & { pointerId: number; height: number }) | null = null;

      const hide = () => {
        hovered = null;
        handles.forEach((handle) => (handle.hidden = true));
      };
      const place = () => {
        if (!hovered || !hovered.image.isConnected) return hide();
        const box = hovered.image.getBoundingClientRect();
        const editor = root.getBoundingClientRect();
        if (box.bottom < editor.top + LEAVING_MARGIN_PX || box.top > editor.bottom - LEAVING_MARGIN_PX) return hide();
        const top = Math.max(editor.top, Math.min(editor.bottom - HANDLE_HEIGHT_PX, box.top + box.height / 2 - HANDLE_RAISE_PX));
        handles.forEach((handle) => {
          handle.hidden = false;
          const x = handle.dataset.side === 'left' ? box.left : box.right;
          Object.assign(handle.style, { left: `${x - HANDLE_SHIFT_PX}px`, top: `${top}px` });
        });
      };
      const onMove = (event: PointerEvent) => {
        if (drag) return;
        const found = view.editable ? hoveredImage(view, event.target) : null;
        if (found) {
          hovered = found;
          place();
        }
      };
      const onLeave = (event: PointerEvent) => {
        if (!drag && !handles.includes(event.relatedTarget as HTMLDivElement)) hide();
      };
      const onDown = (event: PointerEvent) => {
        const handle = event.currentTarget as HTMLElement;
        if (event.button !== 0 || !hovered || !view.editable) return;
        event.preventDefault();
        const image = hovered.image.getBoundingClientRect();
        const block = hovered.block.getBoundingClientRect();
        const centred = Math.abs(image.left + image.width / 2 - (block.left + block.width / 2)) <= CENTRED_WITHIN_PX;
        drag = { ...hovered, side: handle.dataset.side as Side, startX: event.clientX, startWidth: image.width, blockWidth: block.width, centred, pointerId: event.pointerId, height: image.height };
        handle.setPointerCapture?.(event.pointerId);
      };
      const onDrag = (event: PointerEvent) => {
        if (!drag || event.pointerId !== drag.pointerId) return;
        const width = draggedWidth(drag, event.clientX);
        drag.height = (width * drag.image.naturalHeight) / drag.image.naturalWidth;
        drag.image.style.height = `${drag.height.toFixed(2)}px`;
        place();
      };
      const onUp = (event: PointerEvent) => {
        if (!drag || event.pointerId !== drag.pointerId) return;
        const done = drag;
        drag = null;
        const unscaled = Number(done.image.dataset.origin);
        const found = imageNodeAt(view, done.block);
        if (!found || !(unscaled > 0)) return;
        const ratio = ratioFor(done.height, unscaled);
        if (ratio > 0 && ratio !== Number(found.node.attrs.ratio)) view.dispatch(view.state.tr.setNodeAttribute(found.pos, 'ratio', ratio));
      };
      const onCancel = () => {
        drag = null;
      };
      root.addEventListener('pointermove', onMove);
      root.addEventListener('pointerleave', onLeave);
      document.addEventListener('scroll', place, true);
      for (const handle of handles) {
        handle.addEventListener('pointerdown', onDown);
        handle.addEventListener('pointermove', onDrag);
        handle.addEventListener('pointerup', onUp);
        handle.addEventListener('pointercancel', onCancel);
      }
      return {
        update: () => (drag ? undefined : place()),
        destroy() {
          root.removeEventListener('pointermove', onMove);
          root.removeEventListener('pointerleave', onLeave);
          document.removeEventListener('scroll', place, true);
          handles.forEach((handle) => handle.remove());
        },
      };
    },
  });
}
