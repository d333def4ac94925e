// GFM tables of the opening document start as their bare elements and get the ready-made
// table view (a component application of its own, ~15 ms each) when they are needed: on
// coming within a screen of the viewport, a pointer (mouse, pen or touch) or a drag coming
// over them, or the selection entering them. Tables made later get the ready-made view at once.
import { SchemaReady, nodeViewCtx } from '@milkdown/kit/core';
import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey, type EditorState } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet, type EditorView, type NodeView, type NodeViewConstructor } from '@milkdown/kit/prose/view';
import { ignoreOutsideContent } from './content_mutations.ts';
import { element } from './dom_element.ts';

const TABLE = 'table';
// Upgraded this far before a table scrolls into sight.
const NEAR_MARGIN = '100% 0px';

const wakeKey = new PluginKey<DecorationSet>('tiru-table-wake');
// The bare tables still waiting: where each stands, by element.
const waiting = new WeakMap<HTMLElement, () => number | undefined>();
const observers = new WeakMap<EditorView, IntersectionObserver>();

// A decoration on the table makes the view draw it again, through the ready-made view.
function wake(view: EditorView, positions: number[]): void {
  const { doc } = view.state;
  const tables = positions.filter((pos) => doc.nodeAt(pos)?.type.name === TABLE);
  if (tables.length > 0 && !view.isDestroyed) view.dispatch(view.state.tr.setMeta(wakeKey, tables).setMeta('addToHistory', false));
}

// The positions of these elements' tables, which stop waiting.
function takeWaiting(elements: HTMLElement[]): number[] {
  return elements.flatMap((element) => {
    const pos = waiting.get(element)?.();
    waiting.delete(element);
    return pos === undefined ? [] : [pos];
  });
}

// The margin counts around the box the editor scrolls in: a scrolling box between the page and
// the table would otherwise cut it off at its own edge.
function scrollingBox(element: HTMLElement): HTMLElement | null {
  for (let box = element.parentElement; box; box = box.parentElement) {
    if (/auto|scroll/.test(getComputedStyle(box).overflowY)) return box;
  }
  return null;
}

function observerFor(view: EditorView): IntersectionObserver {
  let observer = observers.get(view);
  if (!observer) {
    observer = new IntersectionObserver((entries) => {
      const near = entries.filter((entry) => entry.isIntersecting).map((entry) => entry.target as HTMLElement);
      near.forEach((element) => observer!.unobserve(element));
      wake(view, takeWaiting(near));
    }, { root: scrollingBox(view.dom), rootMargin: NEAR_MARGIN });
    observers.set(view, observer);
  }
  return observer;
}

// The elements the ready-made view puts around the rows, without its tools (which are out of
// the flow), so that the table takes the same room before and after.
function bareTable(view: EditorView, getPos: () => number | undefined): NodeView {
  const dom = element('div', 'milkdown-table-block');
  const wrapper = element('div', 'table-wrapper');
  const table = element('table', 'children');
  const contentDOM = element('tbody', 'content-dom');
  contentDOM.setAttribute('data-content-dom', 'true');
  table.append(contentDOM);
  wrapper.append(table);
  dom.append(document.createElement('div'));
  dom.firstChild!.appendChild(wrapper);
  waiting.set(dom, getPos);
  observerFor(view).observe(dom);
  return {
    dom,
    contentDOM,
    // Any change to the table or its decorations draws it again, then with the ready-made view.
    update: () => false,
    ignoreMutation: ignoreOutsideContent(contentDOM),
    destroy: () => {
      waiting.delete(dom);
      observers.get(view)?.unobserve(dom);
    },
  };
}

// The tables around the selection's ends.
function tablesAroundSelection(state: EditorState): number[] {
  const positions: number[] = [];
  for (const $pos of [state.selection.$from, state.selection.$to]) {
    for (let depth = $pos.depth; depth > 0; depth--) {
      if ($pos.node(depth).type.name === TABLE) positions.push($pos.before(depth));
    }
  }
  return positions;
}

function wakeUnderPointer(view: EditorView, event: Event): false {
  const target = event.target as Element | null;
  const block = target?.closest?.('.milkdown-table-block');
  if (block instanceof HTMLElement) wake(view, takeWaiting([block]));
  return false;
}

export function tableWakePlugin(): Plugin<DecorationSet> {
  return new Plugin({
    key: wakeKey,
    state: {
      init: () => DecorationSet.empty,
      apply(tr, set) {
        const positions = tr.getMeta(wakeKey) as number[] | undefined;
        const mapped = set.map(tr.mapping, tr.doc);
        if (!positions) return mapped;
        return mapped.add(tr.doc, positions.map((pos) => Decoration.node(pos, pos + (tr.doc.nodeAt(pos) as Node).nodeSize, {})));
      },
    },
    view: () => ({
      update(view, previous) {
        if (view.state.selection.eq(previous.selection)) return;
        const elements = tablesAroundSelection(view.state).map((pos) => view.nodeDOM(pos));
        wake(view, takeWaiting(elements.filter((dom): dom is HTMLElement => dom instanceof HTMLElement && waiting.has(dom))));
      },
    }),
    props: {
      decorations: (state) => wakeKey.getState(state),
      handleDOMEvents: { pointerover: wakeUnderPointer, dragenter: wakeUnderPointer },
    },
  });
}

// Puts the bare table in front of the ready-made table view while the editor is first drawn.
export function tablesOnDemand(opening: () => boolean): MilkdownPlugin {
  return (ctx) => async () => {
    await ctx.wait(SchemaReady);
    ctx.update(nodeViewCtx, (views) =>
      views.map(([id, made]): [string, NodeViewConstructor] => {
        if (id !== TABLE) return [id, made];
        return [id, (node, view, getPos, ...rest) => (opening() ? bareTable(view, getPos) : made(node, view, getPos, ...rest))];
      }),
    );
  };
}
