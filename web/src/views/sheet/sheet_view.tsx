import { useEffect, useImperativeHandle, useMemo, useRef, useState, type Ref } from 'react';
import type { WorkBook } from 'xlsx-js-style';
import { readerFailureText } from '../../documents/reader_failures';
import { DebugLog } from '../../debug/debug_log';
import { errorText } from '../../bridge/command_error';
import { extensionOf } from '../../documents/paths';
import { fillPlaceholder, fillPlaceholders, type Lookup } from '../../i18n/translate';
import { readWorkbookInWorker, writeWorkbookInWorker } from '../../workers/sheet/sheet_worker';
import { loadOfficeSource } from '../office/office_package_source';
import { bridgeOfficeServices } from '../office/office_services';
import { useReadingCopy } from '../reading_copy';
import { useViewScrollRestore } from '../scroll_restore';
import type { SheetViewHandle, ViewProps } from '../view_contract';
import { DrawingLayer } from './fidelity/drawing_layer';
import type { WorkbookFidelity } from './fidelity/fidelity_model';
import { analyseWorkbookInWorker } from './fidelity/workbook_fidelity_worker';
import { rowWindows, windowSize } from './row_windows';
import { SheetEditSession } from './sheet_edit_session';
import { patchWorkbookInWorker } from './sheet_patch_worker';
import { sheetExtent } from './sheet_extent';
import { PictureUrls, type ShownPicture } from './sheet_pictures';
import { buildSheetTable } from './sheet_table';
import { sheetModelOf, shownSheets } from './shown_sheets';
import { typedCellValue } from './typed_cell_value';
import { findCellImages, mediaPictures } from './wps_cell_images';
import './sheet_view.css';

export interface SheetViewProps extends ViewProps {
  t: Lookup;
  editing?: boolean;
  // A restored draft's workbook, shown in place of the file.
  sourceBytes?: Uint8Array | null;
  ref?: Ref<SheetViewHandle>;
}

interface Opened {
  workbook: WorkBook;
  session: SheetEditSession;
}

type Phase = { phase: 'opening' } | { phase: 'failed'; message: string } | { phase: 'shown' };

interface Pictures {
  drawings: Record<string, string>;
  below: ShownPicture[];
  cells: Map<string, string>;
}

const NO_PICTURES: Pictures = { drawings: {}, below: [], cells: new Map() };
const FIDELITY_EXTENSIONS = new Set(['xlsx', 'xlsm']);

// A workbook as a table, one sheet and one window of rows at a time, with its cells editable.
export function SheetView({ path, generation, zoom = 1, t, editing = false, sourceBytes, onReady, onReadyError, onDirty, ref }: SheetViewProps) {
  const stage = useRef<HTMLDivElement>(null);
  const host = useRef<HTMLDivElement>(null);
  const [phase, setPhase] = useState<Phase>({ phase: 'opening' });
  const [opened, setOpened] = useState<Opened | null>(null);
  const [fidelity, setFidelity] = useState<WorkbookFidelity | null>(null);
  const [pictures, setPictures] = useState<Pictures>(NO_PICTURES);
  const [selected, setSelected] = useState(0);
  const [windowStart, setWindowStart] = useState(0);
  const [truncated, setTruncated] = useState(false);
  const reported = useRef({ onReady, onReadyError, onDirty, t, readyAsked: false });
  reported.current = { ...reported.current, onReady, onReadyError, onDirty, t };
  const session = useRef<SheetEditSession | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    const { signal } = controller;
    const urls = new PictureUrls();
    const fail = (error: unknown) => {
      if (signal.aborted) return;
      const message = readerFailureText(errorText(error), reported.current.t);
      setPhase({ phase: 'failed', message });
      reported.current.onReadyError?.(message);
    };
    setPhase({ phase: 'opening' });
    setOpened(null);
    setFidelity(null);
    setPictures(NO_PICTURES);
    setSelected(0);
    setWindowStart(0);
    session.current = null;
    reported.current.readyAsked = false;
    const extension = extensionOf(path).toLowerCase().replace(/^\./, '');
    void (async () => {
      const source = await loadOfficeSource({ path, generation, sourceBytes, changedMessage: reported.current.t('officeSourceChanged') }, bridgeOfficeServices);
      if (signal.aborted) return;
      const modelled = FIDELITY_EXTENSIONS.has(extension)
        ? analyseWorkbookInWorker(source.bytes.slice(), { ...(source.mediaUrl ? { mediaUrl: source.mediaUrl } : {}), signal })
        : Promise.reject(new Error('no package'));
      const workbook = await readWorkbookInWorker(source.bytes, extension === 'xlsm', { signal });
      if (signal.aborted) return;
      const edits = new SheetEditSession({
        original: source.original,
        readOriginal: source.readOriginal,
        sourceExtension: extension,
        writeWorkbook: (type) => writeWorkbookInWorker(workbook, type),
        patchPackage: patchWorkbookInWorker,
        refusalText: (reason) => fillPlaceholder(reported.current.t('saveSheetPatchFailed'), 'reason', readerFailureText(reason, reported.current.t)),
        log: DebugLog,
      });
      session.current = edits;
      setOpened({ workbook, session: edits });
      setPhase({ phase: 'shown' });
      setTimeout(() => {
        if (signal.aborted) return;
        try {
          const cells = new Map([...findCellImages(source.bytes)].map(([name, image]) => [name, urls.of(image)]));
          if (cells.size > 0) setPictures((before) => ({ ...before, cells }));
        } catch (error) {
          DebugLog('wps cell images unavailable:', errorText(error));
        }
      }, 0);
      modelled.then(
        (model) => {
          if (signal.aborted) return;
          const { drawings, unplaced } = urls.forFidelity(model);
          setFidelity(model);
          setPictures((before) => ({ ...before, drawings, below: unplaced }));
          const active = shownSheets(workbook, model).indexOf(workbook.SheetNames.indexOf(model.activeSheetName));
          if (active >= 0) setSelected(active);
        },
        (error: unknown) => {
          if (signal.aborted) return;
          if (FIDELITY_EXTENSIONS.has(extension)) DebugLog('xlsx fidelity unavailable:', errorText(error));
          try {
            const below = mediaPictures(source.bytes).map(({ name, image }) => ({ id: name, name: name.slice(name.lastIndexOf('/') + 1), url: urls.of(image) }));
            setPictures((before) => ({ ...before, below }));
          } catch (pictureError) {
            DebugLog('xlsx media pictures unavailable:', errorText(pictureError));
          }
        },
      );
    })().catch(fail);
    return () => {
      controller.abort();
      urls.releaseAll();
    };
  }, [path, generation, sourceBytes]);

  useImperativeHandle(
    ref,
    () => ({
      getXlsxBytes: async (ext, rebaseline = true, allowLossyWrite = false) => (session.current ? session.current.getXlsxBytes(ext, rebaseline, allowLossyWrite) : null),
      getOriginalBytes: () => session.current?.getOriginalBytes() ?? null,
      acceptSavedBytes: (bytes) => session.current?.acceptSavedBytes(bytes) ?? false,
    }),
    [],
  );

  const workbook = opened?.workbook ?? null;
  const sheets = useMemo(() => (workbook ? shownSheets(workbook, fidelity) : []), [workbook, fidelity]);
  const sheetIndex = sheets[Math.min(selected, sheets.length - 1)] ?? -1;
  const sheetName = sheetIndex >= 0 ? workbook!.SheetNames[sheetIndex]! : null;
  const sheet = sheetName === null || !Object.hasOwn(workbook!.Sheets, sheetName) ? null : workbook!.Sheets[sheetName]!;
  const model = sheetName === null ? null : sheetModelOf(fidelity, sheetName);
  const drawings = model?.drawings ?? [];
  const rowCount = sheet ? sheetExtent(sheet).rowCount : 0;
  const windows = rowWindows(rowCount, drawings.length > 0);

  useEffect(() => {
    const element = host.current;
    if (!element || !sheet) return;
    const built = buildSheetTable(document, { sheet, model, windowStart, rowLimit: windowSize(rowCount, drawings.length > 0), cellImages: pictures.cells });
    element.replaceChildren(built.table);
    setTruncated(built.truncated);
    if (reported.current.readyAsked) return;
    reported.current.readyAsked = true;
    requestAnimationFrame(() => {
      if (host.current?.querySelector('[data-addr]')) reported.current.onReady?.();
      else reported.current.onReadyError?.('xlsx-dom-empty');
    });
  }, [sheet, model, windowStart, rowCount, drawings.length, pictures.cells]);

  useEffect(() => {
    const element = host.current;
    if (!element || !sheet) return;
    for (const span of element.querySelectorAll<HTMLElement>('.cv')) span.contentEditable = editing ? 'true' : 'false';
    if (!editing || !sheetName) return;
    const onInput = (event: Event) => {
      const cellElement = (event.target as Element).closest<HTMLElement>('[data-addr]');
      const content = cellElement?.querySelector<HTMLElement>('.cv');
      if (!cellElement || !content) return;
      const address = cellElement.dataset.addr!;
      const typed = typedCellValue(content.innerText.replace(/\n$/, ''));
      const cell = (sheet[address] ?? (sheet[address] = Object.create(null))) as Record<string, unknown>;
      // What was shown for the old value (formatted text, rich runs, formula) goes with it.
      for (const key of ['w', 'f', 'r', 'h']) delete cell[key];
      cell.v = typed.value;
      cell.t = typed.kind;
      session.current?.record({ sheetName, address, value: typed.value, kind: typed.kind });
      reported.current.onDirty?.();
    };
    // A press beside the value puts the caret at its end.
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as HTMLElement;
      const content = target.matches('[data-addr]') ? target.querySelector<HTMLElement>('.cv') : null;
      if (!content) return;
      event.preventDefault();
      content.focus();
      const selection = document.getSelection();
      selection?.selectAllChildren(content);
      selection?.collapseToEnd();
    };
    element.addEventListener('input', onInput);
    element.addEventListener('mousedown', onMouseDown);
    return () => {
      element.removeEventListener('input', onInput);
      element.removeEventListener('mousedown', onMouseDown);
    };
  }, [editing, sheet, sheetName, model, windowStart, pictures.cells]);

  useReadingCopy(host, !editing);
  useViewScrollRestore(path, stage, phase.phase === 'shown');
  useEffect(() => {
    const element = host.current;
    if (!element) return;
    // Links do not react while cells are being edited.
    const onClick = (event: MouseEvent) => {
      if (editing && (event.target as Element).closest('a')) event.preventDefault();
    };
    element.addEventListener('click', onClick);
    return () => element.removeEventListener('click', onClick);
  }, [editing]);

  const showWindow = (start: number) => {
    setWindowStart(start);
    stage.current?.scrollTo({ top: 0 });
  };
  const current = windows.findIndex((each) => each.start === windowStart);

  return (
    <div ref={stage} className="tiru-sheet-stage" data-tiru-view="SheetView" data-tiru-sheet-state={phase.phase}>
      {phase.phase === 'opening' && <div className="tiru-sheet-status">{t('openingSheet')}</div>}
      {phase.phase === 'failed' && (
        <div className="tiru-sheet-status tiru-sheet-failed" role="alert">
          {t('openSheetFailed')}
          {phase.message}
        </div>
      )}
      {sheets.length > 1 && (
        <div className="tiru-sheet-tabs" role="tablist" aria-label={t('sheetTabs')}>
          {sheets.map((index, position) => {
            const name = workbook!.SheetNames[index]!;
            const colour = sheetModelOf(fidelity, name)?.tabColor;
            return (
              <button
                key={index}
                type="button"
                role="tab"
                aria-selected={index === sheetIndex}
                className={index === sheetIndex ? 'tiru-sheet-tab is-selected' : 'tiru-sheet-tab'}
                data-sheet-index={index}
                data-sheet-name={name}
                style={colour ? { borderBottom: `3px solid ${colour}` } : undefined}
                onClick={() => {
                  setSelected(position);
                  showWindow(0);
                }}
              >
                {name}
              </button>
            );
          })}
        </div>
      )}
      {windows.length > 1 && (
        <div className="tiru-sheet-windows">
          <button type="button" disabled={current <= 0} onClick={() => showWindow(windows[current - 1]!.start)}>
            {t('sheetPreviousRows')}
          </button>
          <select aria-label={t('sheetRowRange')} value={windowStart} onChange={(event) => showWindow(Number(event.target.value))}>
            {windows.map((each) => (
              <option key={each.start} value={each.start}>
                {fillPlaceholders(t('sheetRowsRange'), { start: each.start + 1, end: each.end, total: rowCount })}
              </option>
            ))}
          </select>
          <button type="button" disabled={current < 0 || current >= windows.length - 1} onClick={() => showWindow(windows[current + 1]!.start)}>
            {t('sheetNextRows')}
          </button>
        </div>
      )}
      {windows.length <= 1 && truncated && <div className="tiru-sheet-truncated">{t('sheetTruncated')}</div>}
      <div className="tiru-sheet-sheet" style={zoom === 1 ? undefined : { zoom }}>
        <div ref={host} className="xlsx-host" data-reading-copy={editing ? 'editing' : 'supported'} data-editing={editing ? 'true' : undefined} />
        {drawings.length > 0 && <DrawingLayer drawings={drawings} pictureUrls={pictures.drawings} />}
      </div>
      {pictures.below.length > 0 && (
        <div className="tiru-sheet-pictures">
          {pictures.below.map((picture) => (
            <img key={picture.id} src={picture.url} alt={picture.name} />
          ))}
        </div>
      )}
    </div>
  );
}
