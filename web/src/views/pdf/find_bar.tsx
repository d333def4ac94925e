import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import type { Lookup } from '../../i18n/translate';
import { foldQuery } from './find_text';
import { clearMatches, drawMatches, hasTextSpans, markCurrent, revealMatch, searchPages, textLayerCount, type FindMatch } from './find_pages';

const DEBOUNCE_MS = 150;

export interface PdfFindBarProps {
  t: Lookup;
  scroller: RefObject<HTMLElement | null>;
  column: RefObject<HTMLElement | null>;
  // Changes when another document (or a reload) replaces the pages.
  documentKey: string;
}

interface FindCounter {
  // The query these figures belong to: another one is still waiting for its search.
  query: string;
  count: number;
  current: number;
  searching: boolean;
  noText: boolean;
}

const EMPTY: FindCounter = { query: '', count: 0, current: -1, searching: false, noText: false };

export const isFindKey = (event: KeyboardEvent) =>
  (event.ctrlKey || event.metaKey) && !event.shiftKey && !event.altKey && event.key.toLowerCase() === 'f';

// Find in the PDF: Ctrl+F opens it, Enter and Shift+Enter step through the matches.
export function PdfFindBar({ t, scroller, column, documentKey }: PdfFindBarProps) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [counter, setCounter] = useState<FindCounter>(EMPTY);
  const field = useRef<HTMLInputElement>(null);
  const matches = useRef<FindMatch[]>([]);
  const current = useRef(-1);
  const layersSearched = useRef(0);
  const running = useRef<AbortController | null>(null);

  const select = useCallback(
    (index: number) => {
      markCurrent(matches.current[current.current], false);
      current.current = index;
      const match = matches.current[index];
      markCurrent(match, true);
      if (match && scroller.current) revealMatch(scroller.current, match);
    },
    [scroller],
  );

  const stop = useCallback(() => {
    running.current?.abort();
    running.current = null;
    matches.current = [];
    current.current = -1;
    if (column.current) clearMatches(column.current);
  }, [column]);

  const search = useCallback(
    (text: string): Promise<void> => {
      stop();
      const host = column.current;
      if (!host || !foldQuery(text)) {
        setCounter({ ...EMPTY, query: text });
        return Promise.resolve();
      }
      const abort = new AbortController();
      running.current = abort;
      layersSearched.current = textLayerCount(host);
      const noText = !hasTextSpans(host);
      setCounter({ ...EMPTY, query: text, searching: true, noText });
      return searchPages(host, text, abort.signal, (progress) => {
        matches.current = progress.matches;
        drawMatches(progress.matches);
        if (current.current < 0 && progress.matches.length) select(0);
        setCounter({ query: text, count: progress.matches.length, current: current.current, searching: !progress.done, noText });
      });
    },
    [column, select, stop],
  );

  const close = useCallback(() => {
    stop();
    setCounter(EMPTY);
    setOpen(false);
  }, [stop]);

  const step = async (direction: 1 | -1) => {
    const host = column.current;
    let from = current.current;
    // Pages that got their text since the search are searched again first.
    if (host && textLayerCount(host) !== layersSearched.current) {
      await search(query);
      if (from < 0) return;
    }
    const count = matches.current.length;
    if (!count) return;
    from = Math.min(from, count - 1);
    select((from + direction + count) % count);
    setCounter((shown) => ({ ...shown, count, current: current.current }));
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (isFindKey(event)) {
        event.preventDefault();
        event.stopPropagation();
        setOpen(true);
        requestAnimationFrame(() => {
          field.current?.focus();
          field.current?.select();
        });
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, []);

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) close();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, close]);

  useEffect(() => {
    if (!open) return;
    const timer = setTimeout(() => void search(query), DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [open, query, documentKey, search]);

  useEffect(() => stop, [stop]);

  if (!open) return null;
  const blank = !foldQuery(query);
  const searching = counter.searching || (!blank && counter.query !== query);
  const shown =
    counter.count > 0 && counter.query === query
      ? `${counter.current + 1}/${counter.count}${searching ? '…' : ''}`
      : blank
        ? ''
        : searching
          ? '…'
          : counter.noText
            ? t('pdfFindNoText')
            : t('pdfFindNone');
  return (
    <div className="pdf-find" role="search" data-searching={searching ? '1' : undefined}>
      <input
        ref={field}
        type="text"
        value={query}
        placeholder={t('pdfFindPlaceholder')}
        aria-label={t('pdfFindPlaceholder')}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
          event.preventDefault();
          void step(event.shiftKey ? -1 : 1);
        }}
      />
      <span className="pdf-find-count" aria-live="polite">
        {shown}
      </span>
      <button type="button" aria-label="↑" onClick={() => void step(-1)}>
        ↑
      </button>
      <button type="button" aria-label="↓" onClick={() => void step(1)}>
        ↓
      </button>
      <button type="button" title={t('pdfFindClose')} aria-label={t('pdfFindClose')} onClick={close}>
        ✕
      </button>
    </div>
  );
}
