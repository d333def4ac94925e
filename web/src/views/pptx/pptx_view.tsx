import { useEffect, useImperativeHandle, useRef, useState, type Ref } from 'react';
import { opener } from '../../bridge/plugins';
import { readerFailureText } from '../../documents/reader_failures';
import { DebugLog } from '../../debug/debug_log';
import { errorText } from '../../bridge/command_error';
import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { bridgeOfficeServices } from '../office/office_services';
import { useReadingCopy } from '../reading_copy';
import { useViewScrollRestore } from '../scroll_restore';
import type { OfficeViewHandle, ViewProps } from '../view_contract';
import { PptxEditSession } from './pptx_editing';
import { PptxLegacyPage } from './pptx_legacy_page';
import { DeckResources, openDeck, type DeckShown } from './pptx_open';
import './pptx_view.css';

export interface PptxViewProps extends ViewProps {
  t: Lookup;
  editing?: boolean;
  // A restored draft's package, shown in place of the file.
  sourceBytes?: Uint8Array | null;
  ref?: Ref<OfficeViewHandle>;
}

type Shown = { phase: 'loading' } | { phase: 'failed'; message: string } | DeckShown;

export const RENDER_EMPTY = 'pptx-render-empty';
export const FALLBACK_DECODE_FAILED = 'pptx-fallback-image-decode-failed';
const OPENED_LINKS = /^(?:https?|mailto):/i;

function readingCopyState(shown: Shown, editing: boolean): 'loading' | 'supported' | 'unsupported' {
  switch (shown.phase) {
    case 'loading':
      return 'loading';
    case 'drawn':
      return editing ? 'loading' : shown.hasText ? 'supported' : 'unsupported';
    case 'legacy':
      return 'supported';
    default:
      return 'unsupported';
  }
}

// A presentation as pptx-preview draws it, with its slide text editable in place; a
// PowerPoint 97-2003 file as its text and pictures; the package's pictures when neither works.
export function PptxView({ path, generation, zoom = 1, t, editing = false, sourceBytes, onReady, onReadyError, onDirty, ref }: PptxViewProps) {
  const stage = useRef<HTMLDivElement>(null);
  const host = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState<Shown>({ phase: 'loading' });
  // The latest callbacks, texts and editing flag, read when an open finishes rather than restarting it.
  const reported = useRef({ onReady, onReadyError, onDirty, t, editing });
  reported.current = { onReady, onReadyError, onDirty, t, editing };
  const edits = useRef<PptxEditSession | null>(null);
  const resources = useRef<DeckResources | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    const { signal } = controller;
    const owned = new DeckResources();
    resources.current = owned;
    edits.current = null;
    setShown({ phase: 'loading' });
    const { t: lookup } = reported.current;
    openDeck(
      {
        path,
        generation,
        sourceBytes,
        host: host.current!,
        editing: reported.current.editing,
        signal,
        labels: { play: lookup('pptxVideoPlay'), failed: lookup('pptxVideoFailed') },
        services: bridgeOfficeServices,
      },
      owned,
    )
      .then((deck) => {
        if (signal.aborted) return;
        if (deck.phase === 'drawn') edits.current = new PptxEditSession(deck.bytes, host.current!, deck.slideNames);
        setShown(deck);
        if (deck.phase === 'empty') reported.current.onReadyError?.(RENDER_EMPTY);
        else if (deck.phase !== 'images') requestAnimationFrame(() => !signal.aborted && reported.current.onReady?.());
      })
      .catch((error: unknown) => {
        if (signal.aborted) return;
        owned.release();
        const message = readerFailureText(errorText(error), reported.current.t);
        DebugLog('pptx open FAILED:', message);
        setShown({ phase: 'failed', message });
        reported.current.onReadyError?.(message);
      });
    return () => {
      controller.abort();
      owned.release();
    };
  }, [path, generation, sourceBytes]);

  useImperativeHandle(
    ref,
    () => ({
      commitEdits: async (rebaseline = true) => edits.current?.commitEdits(rebaseline) ?? null,
      acceptSavedBytes: (bytes) => edits.current?.acceptSavedBytes(bytes) ?? false,
    }),
    [],
  );

  const drawn = shown.phase === 'drawn';
  const editable = editing && drawn;
  const opened = useRef(editing);
  useEffect(() => {
    resources.current?.videos?.setEditing(editing);
    if (opened.current === editing) return;
    opened.current = editing;
    void resources.current?.fonts?.setEditing(editing).catch((error: unknown) => DebugLog('pptx embedded fonts FAILED:', String(error)));
  }, [editing, drawn]);
  useEffect(() => {
    const element = host.current;
    if (!editable || !element) return;
    edits.current?.startEditing();
    const onInput = () => reported.current.onDirty?.();
    element.addEventListener('input', onInput);
    return () => element.removeEventListener('input', onInput);
  }, [editable]);
  useEffect(() => {
    const element = host.current;
    if (!element) return;
    // The web view never follows a slide's link: outside editing the system opens it.
    const onClick = (event: MouseEvent) => {
      const link = (event.target as Element | null)?.closest?.('a[data-pptx-hyperlink-target]');
      if (!link || !element.contains(link)) return;
      event.preventDefault();
      if (reported.current.editing) return;
      const target = link.getAttribute('data-pptx-hyperlink-target') ?? '';
      if (!OPENED_LINKS.test(target)) {
        DebugLog('pptx external hyperlink FAILED:', 'not a web or mail address');
        return;
      }
      void opener.openUrl(target).catch((error: unknown) => DebugLog('pptx external hyperlink FAILED:', String(error)));
    };
    element.addEventListener('click', onClick);
    return () => element.removeEventListener('click', onClick);
  }, []);
  const hasText = (drawn && shown.hasText) || shown.phase === 'legacy';
  useReadingCopy(stage, !editing && hasText);
  useViewScrollRestore(path, stage, shown.phase !== 'loading');

  const readingCopy = readingCopyState(shown, editing);
  return (
    <div ref={stage} className="tiru-pptx-stage" data-tiru-view="PptxView" data-tiru-pptx-state={shown.phase} data-reading-copy={readingCopy}>
      {shown.phase === 'loading' && <div className="tiru-pptx-status">{t('openingPptx')}</div>}
      {shown.phase === 'failed' && (
        <div className="tiru-pptx-status tiru-pptx-failed" role="alert">
          {t('openPptxFailed')}
          {shown.message}
        </div>
      )}
      {shown.phase === 'legacy' && <PptxLegacyPage slides={shown.slides} t={t} />}
      {shown.phase === 'empty' && (
        <div className="tiru-pptx-status" data-pptx-empty="">
          {t('pptxComplexNote')}
        </div>
      )}
      {shown.phase === 'images' && (
        <FallbackPictures key={shown.pictures.join()} pictures={shown.pictures} t={t} onLoaded={() => reported.current.onReady?.()} onFailed={() => reported.current.onReadyError?.(FALLBACK_DECODE_FAILED)} />
      )}
      <div
        ref={host}
        className="tiru-pptx-host"
        data-reading-copy={readingCopy}
        contentEditable={editable}
        suppressContentEditableWarning
        hidden={shown.phase !== 'drawn' && shown.phase !== 'loading'}
        style={shown.phase === 'loading' ? { visibility: 'hidden' } : { zoom }}
      />
      {drawn && !shown.hasText && <p className="tiru-pptx-note">{t('readingCopyNoTextLayer')}</p>}
    </div>
  );
}

interface FallbackProps {
  pictures: string[];
  t: Lookup;
  onLoaded(): void;
  onFailed(): void;
}

// The package's pictures in order; ready when every one has loaded, failed at the first that cannot.
function FallbackPictures({ pictures, t, onLoaded, onFailed }: FallbackProps) {
  const pending = useRef(new Set(pictures));
  const settled = useRef(false);
  const loaded = (url: string) => {
    pending.current.delete(url);
    if (pending.current.size === 0 && !settled.current) {
      settled.current = true;
      onLoaded();
    }
  };
  const failed = () => {
    if (settled.current) return;
    settled.current = true;
    onFailed();
  };
  return (
    <div className="tiru-pptx-pictures">
      <p className="tiru-pptx-note">
        {fillPlaceholder(t('pptxImagesNote'), 'n', pictures.length)} · {t('readingCopyNoTextLayer')}
      </p>
      {pictures.map((url) => (
        <img key={url} className="tiru-pptx-picture" src={url} alt="" onLoad={() => loaded(url)} onError={failed} />
      ))}
    </div>
  );
}
