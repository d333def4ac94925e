import { useEffect, useRef, useState } from 'react';
import { readPdfBytes } from '../../bridge/commands/doc_commands';
import { DebugLog } from '../../debug/debug_log';
import type { Lookup } from '../../i18n/translate';
import { openPdf, type OpenedPdf } from '../../workers/pdf/pdf_setup';
import type { ViewProps } from '../view_contract';
import { useViewScrollRestore } from '../scroll_restore';
import { PdfFindBar } from './find_bar';
import { PasswordPrompt } from './password_prompt';
import { PdfPages, type ReadingCopy } from './pdf_pages';
import { watchTextSelection } from './text_layer_copy';
import { errorText } from '../../bridge/command_error';
import './pdf_view.css';

export interface PdfViewProps extends ViewProps {
  t: Lookup;
}

interface PasswordRequest {
  wrong: boolean;
  answer(password: string | Error): void;
}

// A PDF as a column of pages; read-only.
export function PdfView({ path, generation, zoom = 1, onReady, onReadyError, t }: PdfViewProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const column = useRef<HTMLDivElement>(null);
  const pages = useRef<PdfPages | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [password, setPassword] = useState<PasswordRequest | null>(null);
  const [readingCopy, setReadingCopy] = useState<ReadingCopy>('loading');
  const zoomRef = useRef(zoom);
  zoomRef.current = zoom;
  const passwordCancelled = useRef(false);
  const reports = useRef({ onReady, onReadyError });
  reports.current = { onReady, onReadyError };

  useViewScrollRestore(path, scroller);

  useEffect(() => {
    const container = scroller.current;
    const host = column.current;
    if (!container || !host) return;
    setFailure(null);
    setPassword(null);
    setReadingCopy('loading');
    passwordCancelled.current = false;
    const abort = new AbortController();
    let pdf: OpenedPdf | null = null;
    const stopWatching = watchTextSelection(container);
    void (async () => {
      const source = /^https?:/i.test(path) ? { url: path } : { bytes: new Uint8Array(await readPdfBytes(path)) };
      abort.signal.throwIfAborted();
      pdf = await openPdf(source, {
        signal: abort.signal,
        onPassword: (answer, wrong) => setPassword({ wrong, answer }),
      });
      setPassword(null);
      const view = new PdfPages(container, host, pdf, {
        zoom: zoomRef.current,
        log: DebugLog,
        onFirstDrawn: () => reports.current.onReady?.(),
        onReadingCopy: setReadingCopy,
      });
      pages.current = view;
      await view.build();
    })().catch((error: unknown) => {
      if (abort.signal.aborted) return;
      setPassword(null);
      if (passwordCancelled.current) {
        setFailure(t('pdfPasswordCancelled'));
        return;
      }
      const message = errorText(error);
      DebugLog('pdf render FAILED:', message);
      setFailure(message);
      reports.current.onReadyError?.(message);
    });
    return () => {
      abort.abort();
      stopWatching();
      pages.current?.release();
      pages.current = null;
      void pdf?.close();
    };
    // The translator only words a cancelled password.
  }, [path, generation]);

  useEffect(() => {
    pages.current?.setZoom(zoom);
  }, [zoom]);

  const notice =
    readingCopy === 'unsupported' ? t('readingCopyNoTextLayer') : readingCopy === 'mixed' ? t('readingCopySomePagesNoTextLayer') : null;
  return (
    <div className="pdf-view-frame">
      <div ref={scroller} className="pdf-view" data-tiru-view="PdfView" data-reading-copy={readingCopy}>
        {notice && <div className="pdf-view-notice">{notice}</div>}
        {failure !== null && (
          <div className="pdf-view-failure" role="alert">
            {t('openPdfFailed')}
            {failure}
          </div>
        )}
        <div ref={column} className="pdf-pages" hidden={failure !== null} />
        {password && (
          <PasswordPrompt
            t={t}
            wrong={password.wrong}
            onUnlock={(typed) => password.answer(typed)}
            onCancel={() => {
              passwordCancelled.current = true;
              password.answer(new Error('password cancelled'));
            }}
          />
        )}
      </div>
      <PdfFindBar t={t} scroller={scroller} column={column} documentKey={`${generation}:${path}`} />
    </div>
  );
}
