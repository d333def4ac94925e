import { useEffect, useImperativeHandle, useRef, useState, type Ref } from 'react';
import { readerFailureText } from '../../documents/reader_failures';
import { DebugLog } from '../../debug/debug_log';
import { errorText } from '../../bridge/command_error';
import type { Lookup } from '../../i18n/translate';
import { guardOfficePackageInWorker } from '../../workers/reader_workers';
import { isCompoundFile } from '../compound_file';
import { handleLinkClick } from '../link_clicks';
import { loadOfficeSource } from '../office/office_package_source';
import { bridgeOfficeServices } from '../office/office_services';
import { useReadingCopy } from '../reading_copy';
import { useViewScrollRestore } from '../scroll_restore';
import type { OfficeViewHandle, ViewProps } from '../view_contract';
import { DocxEditSession } from './docx_editing';
import { buildFidelityModel } from './docx_fidelity';
import { renderDocx } from './docx_render';
import { extractLegacyWordText } from './legacy_doc';
import './docx_view.css';

export interface DocxViewProps extends ViewProps {
  t: Lookup;
  editing?: boolean;
  // A restored draft's package, shown in place of the file.
  sourceBytes?: Uint8Array | null;
  ref?: Ref<OfficeViewHandle>;
}

type Shown = { phase: 'opening' } | { phase: 'failed'; message: string } | { phase: 'legacy'; text: string } | { phase: 'rendered' };

const parseXml = (text: string) => new DOMParser().parseFromString(text, 'application/xml');

// A Word document as docx-preview draws it, with the fidelity pass and measured pages; a
// Word 97-2003 file as its extracted text.
export function DocxView({ path, generation, zoom = 1, t, editing = false, sourceBytes, onReady, onReadyError, onDirty, ref }: DocxViewProps) {
  const stage = useRef<HTMLDivElement>(null);
  const documentRoot = useRef<HTMLDivElement>(null);
  const [shown, setShown] = useState<Shown>({ phase: 'opening' });
  // The latest callbacks and texts, read when an open finishes rather than restarting it.
  const reported = useRef({ onReady, onReadyError, onDirty, t });
  reported.current = { onReady, onReadyError, onDirty, t };
  // The edits of the document shown; none for a legacy document or before it opened.
  const edits = useRef<DocxEditSession | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    const { signal } = controller;
    setShown({ phase: 'opening' });
    documentRoot.current?.replaceChildren();
    edits.current = null;
    void (async () => {
      const source = await loadOfficeSource(
        { path, generation, sourceBytes, changedMessage: reported.current.t('officeSourceChanged') },
        bridgeOfficeServices,
      );
      if (signal.aborted) return;
      if (isCompoundFile(source.bytes)) {
        setShown({ phase: 'legacy', text: extractLegacyWordText(source.bytes) });
        requestAnimationFrame(() => !signal.aborted && reported.current.onReady?.());
        return;
      }
      const bytes = await guardOfficePackageInWorker(source.bytes, { signal });
      // The check moved the file's buffer to the worker and back: the edit base is what came back.
      edits.current = new DocxEditSession({ original: source.original ? bytes : null, readOriginal: source.readOriginal });
      const fidelity = new Promise<ReturnType<typeof buildFidelityModel>>((resolve) => setTimeout(resolve, 0)).then(() =>
        buildFidelityModel(bytes, parseXml),
      );
      fidelity.catch(() => undefined);
      const container = documentRoot.current;
      if (!container || signal.aborted) return;
      const report = await renderDocx({
        bytes,
        container,
        ...(source.mediaUrl ? { mediaUrl: source.mediaUrl } : {}),
        fidelity,
        signal,
      });
      if (signal.aborted) return;
      DebugLog('docx rendered:', report);
      setShown({ phase: 'rendered' });
      reported.current.onReady?.();
    })().catch((error: unknown) => {
      if (signal.aborted) return;
      const message = readerFailureText(errorText(error), reported.current.t);
      documentRoot.current?.replaceChildren();
      setShown({ phase: 'failed', message });
      reported.current.onReadyError?.(message);
    });
    return () => controller.abort();
  }, [path, generation, sourceBytes]);

  useImperativeHandle(
    ref,
    () => ({
      commitEdits: async (rebaseline = true) => (await edits.current?.commitEdits(documentRoot.current, rebaseline)) ?? null,
      acceptSavedBytes: (bytes) => edits.current?.acceptSavedBytes(bytes) ?? false,
    }),
    [],
  );

  const legacy = shown.phase === 'legacy';
  const editable = editing && shown.phase === 'rendered';
  useEffect(() => {
    const element = documentRoot.current;
    if (!editable || !element) return;
    edits.current?.startEditing(element);
    const onInput = () => reported.current.onDirty?.();
    element.addEventListener('input', onInput);
    return () => element.removeEventListener('input', onInput);
  }, [editable]);
  useReadingCopy(documentRoot, !editing || legacy);
  useViewScrollRestore(path, stage, shown.phase === 'rendered' || legacy);
  useEffect(() => {
    const element = documentRoot.current;
    if (!element) return;
    const onClick = (event: MouseEvent) => {
      if (editing) event.preventDefault();
      else handleLinkClick(element, event);
    };
    element.addEventListener('click', onClick);
    return () => element.removeEventListener('click', onClick);
  }, [editing]);

  return (
    <div
      ref={stage}
      className="tiru-docx-stage"
      data-tiru-view="DocxView"
      data-tiru-docx-state={shown.phase}
      data-reading-copy={editing && !legacy ? 'editing' : 'supported'}
    >
      {shown.phase === 'opening' && <div className="tiru-docx-status">{t('openingWord')}</div>}
      {shown.phase === 'failed' && (
        <div className="tiru-docx-status tiru-docx-failed" role="alert">
          {t('openWordFailed')}
          {shown.message}
        </div>
      )}
      {legacy && (
        <div className="tiru-docx-legacy">
          <p className="tiru-docx-legacy-note">{t('oldDocNote')}</p>
          <div className="tiru-docx-legacy-paper">{shown.text}</div>
        </div>
      )}
      {/* Laid out while hidden: pagination measures it before it is shown, at zoom 1. */}
      <div
        ref={documentRoot}
        className="tiru-docx-document"
        contentEditable={editable}
        suppressContentEditableWarning
        style={shown.phase === 'rendered' ? { zoom } : { visibility: 'hidden' }}
      />
    </div>
  );
}
