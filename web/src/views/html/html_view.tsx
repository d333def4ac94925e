import { useEffect, useRef, useState } from 'react';
import { readHtmlInlined, readHtmlSource, readTextFile } from '../../bridge/commands';
import { DebugLog } from '../../debug/debug_log';
import { baseName } from '../../documents/paths';
import type { Lookup } from '../../i18n/translate';
import type { HtmlViewHandle, ViewProps } from '../view_contract';
import { deckTools } from './deck_tools';
import { withFrameHelper, type FrameMessage } from './frame_helper';
import { MARK } from './html_markers';
import { prepareHtml } from './html_preparation';
import { serialiseDocument } from './html_serialisation';
import { keepPosition, type FramePosition, type PositionReport } from './position_keeper';
import { DeckPager } from './deck_pager';
import { ImageTools } from './image_tools';
import { RichTextToolbar } from './rich_text_toolbar';
import { errorText } from '../../bridge/command_error';
import './html_view.css';

// The document's scripts run only while viewing, in an opaque origin; editing reaches into the
// frame from the page, so then nothing of the document may run.
const VIEWING_SANDBOX = 'allow-scripts allow-popups allow-forms';
const EDITING_SANDBOX = 'allow-same-origin';

const EDITING_STYLE = `img{cursor:pointer}*,*::before,*::after{animation:none !important;transition:none !important;animation-play-state:paused !important}`;

export interface RenderedHtmlHandle extends HtmlViewHandle {
  // The file now holds `content`: later changes are measured from it.
  saved(content: string): void;
}

export interface HtmlViewProps extends ViewProps {
  // The text last edited in source mode, shown instead of the file.
  sourceOverride: string | null;
  editing: boolean;
  t: Lookup;
  position: FramePosition;
  onPosition(position: PositionReport): void;
  // A link to the web or to mail, for the system's opener.
  onExternalLink(href: string): void;
  onHandle(handle: RenderedHtmlHandle | null): void;
}

// Sets up in-place editing on the frame's freshly loaded document.
function startEditing(doc: Document, t: Lookup, onInput: () => void, onImage: (image: HTMLImageElement | null) => void): void {
  const body = doc.body;
  if (!body) return;
  body.setAttribute(MARK.bodyOutline, JSON.stringify({ hadStyle: body.hasAttribute('style'), outline: body.style.outline }));
  body.style.outline = 'none';
  body.contentEditable = 'true';
  const style = doc.createElement('style');
  style.setAttribute(MARK.viewElement, 'editing');
  style.textContent = EDITING_STYLE;
  doc.head?.append(style);
  for (const image of doc.images) {
    image.setAttribute(MARK.titlePresent, image.hasAttribute('title') ? '1' : '0');
    image.setAttribute(MARK.titleValue, image.getAttribute('title') ?? '');
    image.title = t('rtImgResizeHint');
  }
  // Listeners in a frame that runs no scripts may never be called (WebKit): changes are observed
  // from the page's side.
  new MutationObserver(onInput).observe(body, { subtree: true, childList: true, characterData: true, attributes: true });
  // Links and forms do not leave the document while it is edited.
  doc.addEventListener('click', (event) => {
    const target = event.target as Element | null;
    if (target?.tagName === 'IMG') {
      event.preventDefault();
      return onImage(target as HTMLImageElement);
    }
    onImage(null);
    if (target?.closest?.('a[href]')) event.preventDefault();
  }, true);
  doc.defaultView?.addEventListener('scroll', () => onImage(null));
  doc.addEventListener('submit', (event) => event.preventDefault(), true);
}

// A local HTML file as the browser shows it, editable in place.
export function HtmlView(props: HtmlViewProps) {
  const { path, generation, zoom = 1, sourceOverride, editing, t } = props;
  const frame = useRef<HTMLIFrameElement>(null);
  const latest = useRef(props);
  latest.current = props;
  // The text the view started from (the file or the hand-back from source mode), the user's
  // edits as serialised text once editing ends, and whether anything was changed.
  const source = useRef<string | null>(null);
  const edited = useRef<string | null>(null);
  const dirty = useRef(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [loaded, setLoaded] = useState(0);
  const [shownEditing, setShownEditing] = useState(editing);
  // Each document the frame loads gets its own toolbar and position keeper.
  const [frameLoads, setFrameLoads] = useState(0);
  const stopKeeping = useRef<(() => void) | null>(null);
  const [image, setImage] = useState<HTMLImageElement | null>(null);
  const [deck, setDeck] = useState(false);

  const liveDocument = () => (shownEditing ? (frame.current?.contentDocument ?? null) : null);
  const changed = () => {
    if (dirty.current) return;
    dirty.current = true;
    latest.current.onDirty?.();
  };
  const currentHtml = (): string | null => {
    if (source.current === null) return null;
    if (!dirty.current) return source.current;
    const live = liveDocument();
    return live ? serialiseDocument(live.documentElement) : (edited.current ?? source.current);
  };

  useEffect(() => {
    const handle: RenderedHtmlHandle = {
      getHtml: currentHtml,
      undo: () => runHistory('undo'),
      redo: () => runHistory('redo'),
      saved(content) {
        source.current = content;
        edited.current = null;
        dirty.current = false;
      },
    };
    const runHistory = (name: 'undo' | 'redo') => {
      const live = liveDocument();
      if (!live) return;
      frame.current?.contentWindow?.focus();
      live.execCommand(name);
      changed();
    };
    latest.current.onHandle(handle);
    return () => latest.current.onHandle(null);
  });

  // Messages from the helper inside a viewing frame.
  useEffect(() => {
    const onMessage = (event: MessageEvent) => {
      if (event.source !== frame.current?.contentWindow || event.source === null) return;
      const message = event.data as FrameMessage;
      if (message?.tiruFrame !== true) return;
      if (message.type === 'position') latest.current.onPosition(message);
      else if (message.type === 'link' && /^(https?|mailto):/i.test(message.href)) latest.current.onExternalLink(message.href);
    };
    window.addEventListener('message', onMessage);
    return () => window.removeEventListener('message', onMessage);
  }, []);

  // Loads the text once per path and generation.
  useEffect(() => {
    let current = true;
    source.current = null;
    edited.current = null;
    dirty.current = false;
    const read = sourceOverride !== null ? Promise.resolve(sourceOverride) : readHtmlSource(path).catch(() => readHtmlInlined(path));
    read.then(
      (text) => {
        if (!current) return;
        source.current = text;
        setLoaded((n) => n + 1);
      },
      (error: unknown) => {
        if (!current) return;
        const text = errorText(error);
        DebugLog('html FAILED:', baseName(path), text);
        setFailure(text);
        latest.current.onReadyError?.(text);
      },
    );
    return () => {
      current = false;
    };
  }, [path, generation, sourceOverride]);

  // Shows the text in the frame, afresh whenever editing is switched: the sandbox changes with it.
  useEffect(() => {
    const element = frame.current;
    if (!element || source.current === null) return;
    if (!editing && shownEditing && dirty.current && element.contentDocument) {
      edited.current = serialiseDocument(element.contentDocument.documentElement);
    }
    let current = true;
    const text = edited.current ?? source.current;
    void prepareHtml(text, { path, generation, readText: readTextFile }).then(({ html, report }) => {
      if (!current) return;
      if (report) DebugLog('html prepared:', baseName(path), text.length, JSON.stringify(report));
      const { position } = latest.current;
      element.setAttribute('sandbox', editing ? EDITING_SANDBOX : VIEWING_SANDBOX);
      element.srcdoc = editing ? html : withFrameHelper(html, { ...position, name: baseName(path), path });
      setShownEditing(editing);
    });
    return () => {
      current = false;
    };
  }, [loaded, editing]);

  const onLoad = () => {
    const element = frame.current;
    if (!element?.hasAttribute('srcdoc')) return;
    stopKeeping.current?.();
    stopKeeping.current = null;
    if (shownEditing && element.contentDocument && element.contentWindow) {
      startEditing(element.contentDocument, t, changed, setImage);
      const { position, onPosition } = latest.current;
      const kept = keepPosition(element.contentWindow, deckTools, position, onPosition);
      stopKeeping.current = kept.stop;
      setDeck(kept.deck);
    }
    setImage(null);
    setFrameLoads((n) => n + 1);
    requestAnimationFrame(() => latest.current.onReady?.());
  };

  if (failure !== null) {
    return (
      <p className="tiru-html-failure" data-tiru-view="HtmlView">
        {t('htmlReadFailed')}
      </p>
    );
  }
  const scale = shownEditing ? 1 : zoom;
  return (
    <div className="tiru-html-view" data-tiru-view="HtmlView">
      <div
        className="tiru-html-zoom"
        style={{ width: `${100 / scale}%`, height: `${100 / scale}%`, transform: `scale(${scale})` }}
      >
        <iframe
          ref={frame}
          title="html-view"
          sandbox={VIEWING_SANDBOX}
          referrerPolicy="no-referrer"
          data-reading-copy={shownEditing ? 'editing' : 'supported'}
          onLoad={onLoad}
        />
      </div>
      {shownEditing && frame.current && !image && <RichTextToolbar key={frameLoads} frame={frame.current} t={t} onChange={changed} />}
      {shownEditing && frame.current && image && (
        <ImageTools key={frameLoads} frame={frame.current} image={image} t={t} onChange={changed} onDone={() => setImage(null)} />
      )}
      {shownEditing && frame.current && deck && <DeckPager frame={frame.current} t={t} onPage={() => setImage(null)} />}
    </div>
  );
}
