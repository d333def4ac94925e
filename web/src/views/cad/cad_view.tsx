import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { registerActiveViewer } from '../../capture/active_viewer';
import { DebugLog } from '../../debug/debug_log';
import type { I18nKey } from '../../i18n/dictionary';
import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { dxfEncoding } from '../../workers/cad/dxf_encoding';
import type { ViewExport } from '../../conversion/save_as_producers';
import { CadLayersPanel } from './cad_layers_panel';
import { CadPdfPanel, DEFAULT_PDF_OPTIONS, type CadPdfOptions } from './cad_pdf_panel';
import { exportCadPdf } from './cad_pdf_export';
import { errorText } from '../../bridge/command_error';
import { bytesAt, CAD_LOAD_MS, drawingTitle, loadCadDrawing } from './cad_load';
import { startLoadLimit } from './cad_load_limit';
import { CadStage } from './cad_stage';
import { CadEditBar } from './cad_edit_bar';
import { CadEditOverlay, type OverlayMark } from './cad_edit_overlay';
import { currentValue, inBlockText, pickText, popupPlace, searchTexts, type OfferedText } from './cad_edit_rules';
import { CadTextPopup } from './cad_text_popup';
import { useCadEdits, type CadDrawingRefs } from './use_cad_edits';
import './cad_view.css';

export interface CadViewProps {
  path: string;
  generation: number;
  zoom?: number;
  t: Lookup;
  onZoomChange?(zoom: number): void;
  onReady?(): void;
  onReadyError?(message: string): void;
  // The view's export handle for the shell's save as, while it is mounted.
  onExportMounted?(handle: ViewExport | null): void;
  /** Asks the shell to run save as with "pdf", "dwg" or "dxf". */
  onSaveAs?(extension: string): void;
}

const FAILURE_KEYS = new Set(['cadSizeLimit', 'cadInvalidFile', 'cadReadFailed', 'cadTimeout', 'cadWebglFailed', 'cadEmpty']);
const TOAST_MS = 4000;

export function failureText(t: Lookup, failure: string): string {
  const key = (FAILURE_KEYS.has(failure) ? failure : 'cadInvalidFile') as I18nKey;
  return `${t('cadFailed')}：${t(key)}`;
}

const CLICK_SLOP = 4;
const MAX_MATCH_MARKS = 500;

// DWG and DXF drawings as a 2D preview with layers, zoom and PDF export.
export function CadView({ path, generation, zoom = 1, t, onZoomChange, onReady, onReadyError, onExportMounted, onSaveAs }: CadViewProps) {
  const container = useRef<HTMLDivElement>(null);
  const stageRef = useRef<CadStage | null>(null);
  const drawingRef = useRef<CadDrawingRefs>({ original: null, dwg: false, originalUrl: null, shownUrl: null });
  const hiddenRef = useRef<ReadonlySet<string>>(new Set());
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
  const session = useCadEdits(stageRef, drawingRef, hiddenRef, t, `${path}#${generation}`);
  const sessionRef = useRef(session);
  sessionRef.current = session;
  const [selected, setSelected] = useState<{ text: OfferedText; place: { left: number; top: number } } | null>(null);
  const [hovered, setHovered] = useState<string | null>(null);
  const [query, setQuery] = useState('');
  const [matchIndex, setMatchIndex] = useState(0);
  const [, setViewVersion] = useState(0);
  const pressed = useRef<{ x: number; y: number } | null>(null);

  useEffect(() => {
    const abort = new AbortController();
    const refs: CadDrawingRefs = { original: null, dwg: false, originalUrl: null, shownUrl: null };
    drawingRef.current = refs;
    let unregister = () => {};
    let failed = false;
    setStatus('cadLoading');
    setFailure(null);
    setLayers([]);
    setHidden((hiddenRef.current = new Set()));
    setMissingChars(false);
    setPanel(null);
    setSelected(null);
    setQuery('');
    const release = () => {
      unregister();
      abort.abort();
      stageRef.current?.destroy();
      stageRef.current = null;
      for (const url of new Set([refs.originalUrl, refs.shownUrl])) if (url) URL.revokeObjectURL(url);
      refs.originalUrl = refs.shownUrl = null;
    };
    const fail = (error: unknown) => {
      if (failed || (abort.signal.aborted && !(error instanceof Error && error.message === 'cadTimeout'))) return;
      failed = true;
      limit.clear();
      release();
      const text = errorText(error);
      DebugLog('cad load FAILED:', text);
      setStatus(null);
      setFailure(text);
      reports.current.onReadyError?.(text);
    };
    const limit = startLoadLimit(CAD_LOAD_MS, abort.signal, () => fail(new Error('cadTimeout')));
    void (async () => {
      const drawing = await loadCadDrawing(path, generation, abort.signal);
      await limit.slice();
      setStatus('cadPreparing');
      refs.original = drawing.original;
      refs.dwg = drawing.dwg;
      const encoding = dxfEncoding(drawing.dxf);
      refs.originalUrl = refs.shownUrl = URL.createObjectURL(new Blob([drawing.dxf as BlobPart], { type: 'application/dxf' }));
      await limit.slice();
      let stage: CadStage;
      try {
        stage = new CadStage(container.current!, encoding, {
          onZoom: (z) => reports.current.onZoomChange?.(z),
          onMessage: () => setMissingChars(true),
          onViewChanged: () => setViewVersion((v) => v + 1),
        });
      } catch {
        throw new Error('cadWebglFailed');
      }
      stageRef.current = stage;
      if (!stage.hasRenderer) throw new Error('cadWebglFailed');
      await stage.load(refs.originalUrl);
      await limit.slice();
      stage.settle();
      unregister = registerActiveViewer(stage.activeViewer(path));
      reports.current.onZoomChange?.(1);
      setLayers(stage.layers());
      setStatus(null);
      limit.clear();
      DebugLog('cad loaded OK:', drawingTitle(path));
      requestAnimationFrame(() => {
        if (!abort.signal.aborted) reports.current.onReady?.();
      });
    })().catch(fail);
    return () => {
      limit.clear();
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
    if (!onExportMounted) return;
    const exportPdf = async () => {
      const stage = stageRef.current;
      const url = drawingRef.current.shownUrl;
      if (!stage || !url) throw new Error('cadEmpty');
      const { paper, colour, range } = pdfOptions.current;
      return exportCadPdf({
        dxf: await bytesAt(url),
        hidden: [...hiddenRef.current],
        paper,
        mono: colour === 'mono',
        range: range === 'view' ? { kind: 'view', bounds: stage.visibleRect() } : { kind: range },
        title: drawingTitle(path),
      });
    };
    onExportMounted({
      // Save as shows the reason as it is thrown: our failure keys become sentences here.
      exportPdf: () =>
        exportPdf().catch((error: unknown) => {
          const reason = errorText(error);
          throw new Error(FAILURE_KEYS.has(reason) ? t(reason as I18nKey) : reason);
        }),
      editedFile: () => sessionRef.current.editedFile(),
      saved: (kind, pages) => {
        if (kind === 'pdf') setToast(fillPlaceholder(t('cadPdfDone'), 'n', pages ?? 1));
        else sessionRef.current.markSaved();
      },
    });
    return () => onExportMounted(null);
  }, [onExportMounted, path, t]);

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

  const matches = session.editing ? searchTexts(session.texts, session.edits, query) : [];

  /** Centres the view on a text, optionally opening its popup below it. */
  const focusText = (text: OfferedText, openPopup: boolean) => {
    const stage = stageRef.current;
    if (!stage || !text.box) return;
    const [x0, y0, x1, y1] = text.box;
    const base = stage.baseWidth || 1000;
    stage.setView({ x: (x0 + x1) / 2, y: (y0 + y1) / 2 }, 6 * Math.max(x1 - x0, 3 * (y1 - y0), base / 400));
    stage.reportZoom();
    if (!openPopup) return;
    const canvas = stage.viewer.GetCanvas();
    const [sx, sy] = stage.screenMap().toScreen((x0 + x1) / 2, y0);
    setSelected({ text, place: popupPlace(sx, sy, canvas.clientWidth, canvas.clientHeight) });
  };

  const pointAt = (event: PointerEvent) => {
    const rect = event.currentTarget.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  };

  const pointerUp = (event: PointerEvent) => {
    const start = pressed.current;
    pressed.current = null;
    const stage = stageRef.current;
    if (!session.editing || !start || !stage) return;
    const at = pointAt(event);
    if (Math.hypot(at.x - start.x, at.y - start.y) > CLICK_SLOP) return;
    const map = stage.screenMap();
    const [x, y] = map.toDrawing(at.x, at.y);
    const hit = pickText(session.texts, x, y, CLICK_SLOP * map.unitsPerPixel);
    const canvas = stage.viewer.GetCanvas();
    if (hit) setSelected({ text: hit, place: popupPlace(at.x, at.y, canvas.clientWidth, canvas.clientHeight) });
    else if (inBlockText(session.boxes, session.texts, x, y)) setToast(t('cadEditBlockReadOnly'));
  };

  const pointerMove = (event: PointerEvent) => {
    const stage = stageRef.current;
    if (!session.editing || !stage || event.buttons) return;
    const at = pointAt(event);
    const map = stage.screenMap();
    const [x, y] = map.toDrawing(at.x, at.y);
    setHovered(pickText(session.texts, x, y, CLICK_SLOP * map.unitsPerPixel)?.record.h ?? null);
  };

  const marks: OverlayMark[] = [];
  if (session.editing) {
    for (const text of matches.slice(0, MAX_MATCH_MARKS)) marks.push({ box: text.box!, kind: 'match' });
    for (const text of session.texts) if (text.box && session.edits.has(text.record.h)) marks.push({ box: text.box, kind: 'edited' });
    const hover = session.texts.find((text) => text.record.h === hovered);
    if (hover?.box && hover.record.h !== selected?.text.record.h) marks.push({ box: hover.box, kind: 'hovered' });
    if (selected?.text.box) marks.push({ box: selected.text.box, kind: 'selected' });
  }
  const canvas = stageRef.current?.viewer.GetCanvas();

  const ready = status === null && failure === null;
  return (
    <div className="tiru-cad-view" data-tiru-view="CadView">
      <div
        className="tiru-cad-stage"
        style={session.editing ? { cursor: hovered ? 'pointer' : 'crosshair' } : undefined}
        onPointerDown={(event) => {
          pressed.current = pointAt(event);
        }}
        onPointerUp={pointerUp}
        onPointerMove={pointerMove}
      >
        <div className="tiru-cad-canvas" ref={container} aria-label={t('cadCanvas')} />
        {ready && session.editing && canvas && stageRef.current && (
          <CadEditOverlay marks={marks} map={stageRef.current.screenMap()} width={canvas.clientWidth} height={canvas.clientHeight} />
        )}
        {ready && session.editing && selected && (
          <CadTextPopup
            key={selected.text.record.h}
            t={t}
            text={selected.text}
            value={currentValue(selected.text, session.edits)}
            place={selected.place}
            onConfirm={(value) => {
              session.confirm(selected.text, value);
              setSelected(null);
            }}
            onCancel={() => setSelected(null)}
          />
        )}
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
          {onSaveAs && (
            <button
              type="button"
              aria-pressed={session.editing}
              onClick={() => {
                setPanel(null);
                session.start();
              }}
            >
              {t('cadEditText')}
              {session.unsaved > 0 && <span className="tiru-cad-badge">{session.unsaved}</span>}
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
      {ready && !session.editing && <div className="tiru-cad-foot">{t(missingChars ? 'cadMissingChars' : 'cadPreviewNote')}</div>}
      {ready && session.editing && (
        <CadEditBar
          t={t}
          session={session}
          query={query}
          onQuery={(next) => {
            setQuery(next);
            setMatchIndex(0);
          }}
          matches={matches}
          matchIndex={matchIndex}
          onNextMatch={() => {
            if (!matches.length) return;
            const next = (matchIndex % matches.length) + 1;
            setMatchIndex(next);
            focusText(matches[next - 1]!, false);
          }}
          onFocusText={(text) => focusText(text, true)}
          onSave={() => onSaveAs?.(drawingRef.current.dwg ? 'dwg' : 'dxf')}
        />
      )}
      {toast && (
        <div className="tiru-cad-toast" role="status">
          {toast}
        </div>
      )}
    </div>
  );
}
