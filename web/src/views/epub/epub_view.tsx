import { useContext, useEffect, useRef, useState } from 'react';
import { readFileBytes } from '../../bridge/commands';
import { DebugLog } from '../../debug/debug_log';
import { baseName } from '../../documents/paths';
import { savePosition } from '../../documents/reading_positions';
import type { Lookup } from '../../i18n/translate';
import { ViewScrollMemory } from '../scroll_restore';
import type { ViewProps } from '../view_contract';
import { wireBookFrame, type BookFrame } from './book_frame';
import { CANCELLED, readEpub, type EpubBook } from './book_reader';
import { rememberTocOpen, tocInitiallyOpen } from './toc_panel_state';
import { TocPanel } from './toc_panel';
import { errorText } from '../../bridge/command_error';
import './epub_view.css';

export interface EpubViewProps extends ViewProps {
  t: Lookup;
}

type Reading = { state: 'loading' } | { state: 'failed'; message: string } | { state: 'ready'; book: EpubBook };

const pageAccent = () => getComputedStyle(document.documentElement).getPropertyValue('--tiru-accent').trim() || '#2f6fdf';

// An EPUB book as one scrolling document in a script-free frame, with its table of contents.
export function EpubView({ path, zoom = 1, t, onReady, onReadyError }: EpubViewProps) {
  const [reading, setReading] = useState<Reading>({ state: 'loading' });
  const [tocOpen, setTocOpen] = useState(() => tocInitiallyOpen(window.innerWidth));
  const [active, setActive] = useState(-1);
  const memory = useContext(ViewScrollMemory);
  const frameElement = useRef<HTMLIFrameElement>(null);
  const bookFrame = useRef<BookFrame | null>(null);
  const zoomNow = useRef(zoom);
  zoomNow.current = zoom;
  const name = baseName(path);

  useEffect(() => {
    let live = true;
    setReading({ state: 'loading' });
    void (async () => {
      try {
        const bytes = new Uint8Array(await readFileBytes(path));
        const book = await readEpub(bytes, { accent: pageAccent(), cancelled: () => !live });
        if (!live) return;
        DebugLog('epub rendered:', name, `htmlLen=${book.html.length}`, `toc=${book.toc.length}`);
        setReading({ state: 'ready', book });
      } catch (error) {
        const message = errorText(error);
        if (!live || message === CANCELLED) return;
        DebugLog('epub FAILED:', name, message);
        setReading({ state: 'failed', message });
        onReadyError?.(message);
      }
    })();
    return () => {
      live = false;
    };
    // A new path mounts a new view; the callbacks may change on every render.
  }, [path]);

  useEffect(() => () => bookFrame.current?.release(), []);
  useEffect(() => bookFrame.current?.setZoom(zoom), [zoom]);

  const onLoad = () => {
    const doc = frameElement.current?.contentDocument;
    if (reading.state !== 'ready' || !doc?.body) return;
    bookFrame.current?.release();
    bookFrame.current = wireBookFrame(doc, {
      path,
      toc: reading.book.toc,
      chapters: reading.book.chapters,
      savedRatio: () => memory?.read(path).scrollRatio ?? 0,
      saveRatio: (ratio) => {
        memory?.write(path, { scrollRatio: ratio });
        savePosition(path, ratio, null);
      },
      onActive: setActive,
      events: window,
    });
    bookFrame.current.setZoom(zoomNow.current);
    onReady?.();
  };

  const openToc = (open: boolean) => {
    setTocOpen(open);
    rememberTocOpen(open);
  };

  if (reading.state === 'failed') {
    return (
      <div className="tiru-epub-failed" role="alert">
        {t('epubFailed')}：{reading.message}
      </div>
    );
  }
  if (reading.state === 'loading') return <div className="tiru-epub" data-reading-copy="loading" />;
  const { book } = reading;
  return (
    <div className="tiru-epub">
      <iframe
        ref={frameElement}
        className="tiru-epub-frame"
        title="epub"
        sandbox="allow-same-origin"
        srcDoc={book.html}
        data-reading-copy="supported"
        data-tiru-highlightable=""
        onLoad={onLoad}
      />
      {book.toc.length > 0 && (
        <TocPanel toc={book.toc} active={active} open={tocOpen} t={t} onOpen={openToc} onEntry={(index) => bookFrame.current?.jumpTo(index)} />
      )}
    </div>
  );
}
