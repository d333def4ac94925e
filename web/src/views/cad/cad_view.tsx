import { useEffect, useRef, useState, type MutableRefObject } from 'react';
import { registerActiveViewer } from '../../capture/active_viewer';
import { DebugLog } from '../../debug/debug_log';
import type { I18nKey } from '../../i18n/dictionary';
import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { dxfEncoding } from '../../workers/cad/dxf_encoding';
import type { CadViewApi } from '../view_contract';
import { CadLayersPanel } from './cad_layers_panel';
import { CadPdfPanel, DEFAULT_PDF_OPTIONS, type CadPdfOptions } from './cad_pdf_panel';
import { exportCadPdf } from './cad_pdf_export';
import { CAD_LOAD_MS, loadCadDrawing } from './cad_load';
import { CadStage } from './cad_stage';
import './cad_view.css';

export interface CadViewProps {
  path: string;
  generation: number;
  zoom?: number;
  t: Lookup;
  onZoomChange?(zoom: number): void;
  onReady?(): void;
  onReadyError?(message: string): void;
  apiRef?: MutableRefObject<CadViewApi | null>;
  /** Asks the shell to run save as with "pdf", "dwg" or "dxf". */
  onSaveAs?(extension: string): void;
}

const FAILURE_KEYS = new Set(['cadSizeLimit', 'cadInvalidFile', 'cadReadFailed', 'cadTimeout', 'cadWebglFailed', 'cadEmpty']);
const TOAST_MS = 4000;

export function failureText(t: Lookup, failure: string): string {
  const key = (FAILURE_KEYS.has(failure) ? failure : 'cadInvalidFile') as I18nKey;
  return `${t('cadFailed')}：${t(key)}`;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The shown DXF's bytes, read back from its object URL. */
async function bytesOf(url: string): Promise<Uint8Array> {
  return new Uint8Array(await (await fetch(url)).arrayBuffer());
}

function titleOf(path: string): string {
  const name = path.split(/[\\/]/).pop() ?? path;
  return name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : name;
}

// DWG and DXF drawings as a 2D preview with layers, zoom and PDF export.
export function CadView({ path, generation, zoom = 1, t, onZoomChange, onReady, onReadyError, apiRef, onSaveAs }: CadViewProps) {
  const container = useRef<HTMLDivElement>(null);
  const stageRef = useRef<CadStage | null>(null);
  const shownUrl = useRef<string | null>(null);
  const hiddenRef = useRef<Set<string>>(new Set());
  const pdfOptions = useRef<CadPdfOptions>(DEFAULT_PDF_OPTIONS);
  const reports = useRef({ onZoomChange, onReady, onReadyError });
  reports.current = { onZoomChange, onReady, onReadyError };
  const [status, setStatus] = useState<'cadLoading' | 'cadPreparing' | null>('cadLoading');
  const [failure, setFailure] = useState<string | null>(null);
  const [layers, setLayers] = useState<{ name: string; displayName: string; color: number }[]>([]);
  const [hidden, setHidden] = useState<ReadonlySet<string>>(new Set());
  const [missingChars, setMissingChars] = useState(false);
  const [panel, setPanel] = useState<'layers' | 'pdf' | null>(null);
  const [options, setOptions] = useState<CadPdfOptions>(DEFAULT_PDF_OPTIONS);
  const [toast, setToast] = useState<string | null>(null);
  pdfOptions.current = options;

  useEffect(() => {
    const abort = new AbortController();
    let originalUrl: string | null = null;
    let unregister = () => {};
    let failed = false;
    setStatus('cadLoading');
    setFailure(null);
    setLayers([]);
    setHidden((hiddenRef.current = new Set()));
    setMissingChars(false);
    setPanel(null);
    const release = () => {
      unregister();
      abort.abort();
      stageRef.current?.destroy();
      stageRef.current = null;
      if (originalUrl) URL.revokeObjectURL(originalUrl);
      shownUrl.current = null;
    };
    const fail = (error: unknown) => {
      if (failed || (abort.signal.aborted && !(error instanceof Error && error.message === 'cadTimeout'))) return;
      failed = true;
      clearTimeout(timer);
      release();
      const text = messageOf(error);
      DebugLog('cad load FAILED:', text);
      setStatus(null);
      setFailure(text);
      reports.current.onReadyError?.(text);
    };
    const timer = setTimeout(() => fail(new Error('cadTimeout')), CAD_LOAD_MS);
    void (async () => {
      const drawing = await loadCadDrawing(path, generation, abort.signal);
      abort.signal.throwIfAborted();
      setStatus('cadPreparing');
      originalUrl = URL.createObjectURL(new Blob([drawing.dxf as BlobPart], { type: 'application/dxf' }));
      shownUrl.current = originalUrl;
      let stage: CadStage;
      try {
        stage = new CadStage(container.current!, dxfEncoding(drawing.dxf), {
          onZoom: (z) => reports.current.onZoomChange?.(z),
          onMessage: () => setMissingChars(true),
        });
      } catch {
        throw new Error('cadWebglFailed');
      }
      stageRef.current = stage;
      if (!stage.hasRenderer) throw new Error('cadWebglFailed');
      await stage.load(originalUrl);
      abort.signal.throwIfAborted();
      stage.settle();
      unregister = registerActiveViewer(stage.activeViewer(path));
      reports.current.onZoomChange?.(1);
      setLayers(stage.layers());
      setStatus(null);
      clearTimeout(timer);
      stage.viewer.Render();
      DebugLog('cad loaded OK:', titleOf(path));
      requestAnimationFrame(() => {
        if (!abort.signal.aborted) reports.current.onReady?.();
      });
    })().catch(fail);
    return () => {
      clearTimeout(timer);
      release();
    };
  }, [path, generation]);

  useEffect(() => {
    stageRef.current?.setZoom(zoom);
  }, [zoom]);

  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(() => setToast(null), TOAST_MS);
    return () => clearTimeout(timer);
  }, [toast]);

  useEffect(() => {
    if (!apiRef) return;
    apiRef.current = {
      exportPdf: async () => {
        const stage = stageRef.current;
        const url = shownUrl.current;
        if (!stage || !url) throw new Error('cadEmpty');
        const { paper, colour, range } = pdfOptions.current;
        return exportCadPdf({
          dxf: await bytesOf(url),
          hidden: [...hiddenRef.current],
          paper,
          mono: colour === 'mono',
          range: range === 'view' ? { kind: 'view', bounds: stage.visibleRect() } : { kind: range },
          title: titleOf(path),
        });
      },
      editedFile: async () => null,
      saved: (kind, pages) => {
        if (kind === 'pdf') setToast(fillPlaceholder(t('cadPdfDone'), 'n', pages ?? 1));
      },
      failed: (reason) => setToast(fillPlaceholder(t('cadSaveFailed'), 'reason', FAILURE_KEYS.has(reason) ? t(reason as I18nKey) : reason)),
    };
    return () => {
      apiRef.current = null;
    };
  }, [apiRef, path, t]);

  const toggleLayer = (name: string, show: boolean) => {
    const next = new Set(hiddenRef.current);
    if (show) next.delete(name);
    else next.add(name);
    hiddenRef.current = next;
    setHidden(next);
    stageRef.current?.showLayer(name, show);
  };

  const fit = () => {
    stageRef.current?.fit();
    onZoomChange?.(1);
  };

  const ready = status === null && failure === null;
  return (
    <div className="tiru-cad-view" data-tiru-view="CadView">
      <div className="tiru-cad-stage">
        <div className="tiru-cad-canvas" ref={container} aria-label={t('cadCanvas')} />
      </div>
      {ready && (
        <div className="tiru-cad-toolbar">
          <button type="button" onClick={fit}>
            {t('cadFit')}
          </button>
          <button type="button" aria-expanded={panel === 'layers'} onClick={() => setPanel(panel === 'layers' ? null : 'layers')}>
            {`${t('cadLayers')} · ${layers.length}`}
          </button>
          {onSaveAs && (
            <button type="button" aria-expanded={panel === 'pdf'} onClick={() => setPanel(panel === 'pdf' ? null : 'pdf')}>
              {t('cadExportPdf')}
            </button>
          )}
        </div>
      )}
      {ready && panel === 'layers' && <CadLayersPanel layers={layers} hidden={hidden} onToggle={toggleLayer} />}
      {ready && panel === 'pdf' && onSaveAs && (
        <CadPdfPanel
          t={t}
          options={options}
          onChange={setOptions}
          onExport={() => {
            setPanel(null);
            onSaveAs('pdf');
          }}
        />
      )}
      {status && <div className="tiru-cad-status">{t(status)}</div>}
      {failure && <div className="tiru-cad-failure" role="alert">{failureText(t, failure)}</div>}
      {ready && <div className="tiru-cad-foot">{t(missingChars ? 'cadMissingChars' : 'cadPreviewNote')}</div>}
      {toast && <div className="tiru-cad-toast" role="status">{toast}</div>}
    </div>
  );
}
