// Caret and scroll of the document as the user left it, restored on the next opening.
import { Selection, TextSelection } from '@milkdown/kit/prose/state';
import { useMemo, type RefObject } from 'react';
import type { BlockEditorKit } from '../../markdown/editor/editor_kit';
import { pageTitle } from '../../markdown/editor/page_title';
import { recallPosition, rememberPosition } from '../../markdown/editor/position_memory';

const RESTORE_FRAMES = 60;
const USER_INPUT = ['wheel', 'mousedown', 'keydown', 'touchstart'] as const;

export interface OpeningFocus {
  autoFocus?: boolean;
  focusOnOpen?: boolean;
}

export interface PositionMemoryHandle {
  restore(opening: OpeningFocus): void;
  remember(): void;
}

// Keeps the scroll offset at `top` for a few frames while the editor lays out, until the
// user scrolls, presses, types or touches.
function holdScroll(scroller: HTMLElement, top: number): void {
  let frames = 0;
  let stopped = false;
  const stop = () => {
    stopped = true;
    USER_INPUT.forEach((type) => scroller.removeEventListener(type, stop));
  };
  USER_INPUT.forEach((type) => scroller.addEventListener(type, stop, { passive: true }));
  const step = () => {
    if (stopped) return;
    scroller.scrollTop = top;
    if (++frames < RESTORE_FRAMES) requestAnimationFrame(step);
    else stop();
  };
  step();
}

// The end of the first textblock below the title that is on screen.
function firstVisibleTextblockEnd(kit: BlockEditorKit): number | null {
  const { view } = kit;
  const title = pageTitle(view.state.doc);
  let found: number | null = null;
  view.state.doc.descendants((node, pos) => {
    if (found !== null) return false;
    if (!node.isTextblock) return true;
    if (title && pos === title.pos) return false;
    const dom = view.nodeDOM(pos);
    if (dom instanceof HTMLElement && dom.getBoundingClientRect().bottom >= 0) found = pos + node.nodeSize - 1;
    return false;
  });
  return found;
}

export function usePositionMemory(key: string, scroller: RefObject<HTMLElement | null>, kitRef: RefObject<BlockEditorKit | null>): PositionMemoryHandle {
  return useMemo(() => {
    let lastScrollTop = 0;
    let hadFocus = false;
    const track = () => {
      lastScrollTop = scroller.current?.scrollTop ?? lastScrollTop;
    };
    const focused = () => {
      hadFocus = true;
    };
    return {
      restore({ autoFocus, focusOnOpen }) {
        const kit = kitRef.current;
        const element = scroller.current;
        if (!kit || !element) return;
        element.addEventListener('scroll', track, { passive: true });
        kit.view.dom.addEventListener('focus', focused);
        const { view } = kit;
        const remembered = recallPosition(key, view.state.doc.content.size);
        if (remembered) {
          const { doc } = view.state;
          const selection = TextSelection.between(doc.resolve(remembered.anchor), doc.resolve(remembered.head));
          view.dispatch(view.state.tr.setSelection(selection).setMeta('addToHistory', false));
          if (remembered.writing || autoFocus) view.focus();
          lastScrollTop = remembered.scrollTop;
          holdScroll(element, remembered.scrollTop);
          return;
        }
        if (autoFocus) {
          // A document started by typing goes on after what was typed; a blank one starts in its title.
          const { doc } = view.state;
          const caret = doc.textContent === '' ? Selection.atStart(doc) : Selection.atEnd(doc);
          view.dispatch(view.state.tr.setSelection(caret).setMeta('addToHistory', false));
          requestAnimationFrame(() => view.focus());
          return;
        }
        if (!focusOnOpen) return;
        const end = firstVisibleTextblockEnd(kit);
        if (end === null) return;
        view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, end)).setMeta('addToHistory', false));
        view.dom.focus({ preventScroll: true });
      },
      remember() {
        const kit = kitRef.current;
        scroller.current?.removeEventListener('scroll', track);
        if (!kit) return;
        kit.view.dom.removeEventListener('focus', focused);
        const { anchor, head } = kit.view.state.selection;
        rememberPosition(key, { anchor, head, scrollTop: lastScrollTop, writing: hadFocus || kit.view.hasFocus() });
      },
    };
  }, [key, scroller, kitRef]);
}
