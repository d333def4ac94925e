import { useCallback, useEffect, useRef, useState } from 'react';
import type { Lookup } from '../i18n/translate';
import type { HighlightStore } from './highlight_store';
import { paintCustomHighlight, rangeRectangles, USER_HIGHLIGHT, type MarkRect } from './mark_painting';
import { annotationUi, copySelection, isMarkable, selectionEnd } from './selection_copy';
import { findAnchor, highlightMinimum, textIndex } from './text_anchor';

export const REPAINT_MS = 1_500;
const SCROLL_SETTLE_MS = 400;

interface MarkedDocument {
  doc: Document;
  frame: HTMLIFrameElement | null;
}

// The main document and every reachable embedded frame marked for highlights.
function markedDocuments(): MarkedDocument[] {
  const found: MarkedDocument[] = [{ doc: document, frame: null }];
  for (const frame of document.querySelectorAll<HTMLIFrameElement>('iframe[data-tiru-highlightable]')) {
    try {
      if (frame.contentDocument?.body) found.push({ doc: frame.contentDocument, frame });
    } catch {
      // Another origin's frame cannot be painted.
    }
  }
  return found;
}

interface FrameMenu {
  x: number;
  y: number;
  range: Range;
  doc: Document;
  touches: boolean;
}

// Paints the open file's highlights over the main document and marked frames, and offers the highlight
// menu for selections inside those frames.
export function HighlightOverlay({ path, store, auto, t }: { path: string | null; store: HighlightStore; auto: boolean; t: Lookup }) {
  const [rects, setRects] = useState<MarkRect[]>([]);
  const [menu, setMenu] = useState<FrameMenu | null>(null);
  const watched = useRef(new WeakSet<Document>());
  const live = useRef({ path, auto });
  live.current = { path, auto };

  const onFrameSelection = useCallback(
    (doc: Document, frame: HTMLIFrameElement) => {
      const range = doc.getSelection()?.rangeCount ? doc.getSelection()!.getRangeAt(0) : null;
      const file = live.current.path;
      if (!range || range.collapsed || !isMarkable(range) || live.current.auto || file === null) return setMenu(null);
      const end = selectionEnd(range);
      if (!end) return setMenu(null);
      const box = frame.getBoundingClientRect();
      const x = Math.min(Math.max(box.left + end.right, 80), window.innerWidth - 80);
      const y = Math.min(box.top + end.bottom + 6, window.innerHeight - 40);
      setMenu({ x, y, range, doc, touches: store.touches(file, range) });
    },
    [store],
  );

  const repaint = useCallback(() => {
    const list = path === null ? [] : store.highlightsOf(path);
    const boxes: MarkRect[] = [];
    for (const { doc, frame } of markedDocuments()) {
      if (frame && !watched.current.has(doc)) {
        watched.current.add(doc);
        doc.addEventListener('mouseup', () => onFrameSelection(doc, frame));
        doc.addEventListener('scroll', () => setMenu(null), true);
      }
      const index = list.length > 0 ? textIndex(doc.body) : null;
      const ranges = index ? list.flatMap((entry) => findAnchor(entry, index, highlightMinimum(entry)) ?? []) : [];
      if (paintCustomHighlight(doc, USER_HIGHLIGHT, ranges)) continue;
      const shift = frame ? frame.getBoundingClientRect() : { left: 0, top: 0 };
      boxes.push(...rangeRectangles(ranges, { x: shift.left, y: shift.top }, { width: window.innerWidth, height: window.innerHeight }, 600 - boxes.length));
    }
    setRects(boxes);
  }, [path, store, onFrameSelection]);

  useEffect(() => {
    void store.load();
    repaint();
    const stop = store.subscribe(repaint);
    const timer = setInterval(repaint, REPAINT_MS);
    window.addEventListener('resize', repaint);
    return () => {
      stop();
      clearInterval(timer);
      window.removeEventListener('resize', repaint);
    };
  }, [store, repaint]);

  // Rectangles follow scrolling at once; custom highlights only need a repaint after it settles.
  const showingRects = rects.length > 0;
  useEffect(() => {
    let frame = 0;
    let settle: ReturnType<typeof setTimeout> | null = null;
    const onScroll = () => {
      if (showingRects) {
        cancelAnimationFrame(frame);
        frame = requestAnimationFrame(repaint);
      } else if (path !== null && store.highlightsOf(path).length > 0) {
        if (settle !== null) clearTimeout(settle);
        settle = setTimeout(repaint, SCROLL_SETTLE_MS);
      }
    };
    window.addEventListener('scroll', onScroll, true);
    return () => {
      window.removeEventListener('scroll', onScroll, true);
      cancelAnimationFrame(frame);
      if (settle !== null) clearTimeout(settle);
    };
  }, [showingRects, repaint, path, store]);

  const act = (run: () => void) => (event: React.MouseEvent) => {
    event.preventDefault();
    run();
    menu?.doc.getSelection()?.removeAllRanges();
    setMenu(null);
  };

  return (
    <>
      {rects.map((rect, i) => (
        <div key={i} className="tiru-user-highlight-rect" style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }} />
      ))}
      {menu && path !== null && (
        <div className="tiru-annot-pill tiru-annot-frame-menu" {...annotationUi} style={{ left: menu.x, top: menu.y }}>
          <button type="button" onMouseDown={act(() => store.toggle(path, menu.range))}>
            {'🖍 '}
            {t(menu.touches ? 'selUnhighlight' : 'selHighlight')}
          </button>
          <button type="button" onMouseDown={act(() => void copySelection(menu.range.toString(), menu.doc.getSelection()))}>
            {'📋 '}
            {t('copy')}
          </button>
        </div>
      )}
    </>
  );
}
