// The text edit session of the CAD view: the text list and boxes, the edits, and their applies
// from the original bytes, one after another.
import { useCallback, useEffect, useMemo, useRef, useState, type MutableRefObject } from 'react';
import { DebugLog } from '../../debug/debug_log';
import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { runCadWorker } from '../../workers/cad/cad_worker_runner';
import { startCadEditWorker } from '../../workers/cad/cad_workers';
import { CadApplyQueue } from './cad_apply_queue';
import { confirmEdit, editsKey, editTriples, missingCount, offeredTexts, type Box, type CadEdits, type CadTextRecord, type OfferedText } from './cad_edit_rules';
import { errorText } from '../../bridge/command_error';
import { bytesAt } from './cad_load';
import { cadTextBoxes } from './cad_pdf_export';
import type { CadStage } from './cad_stage';

export const CAD_EDIT_MS = 300_000;

/** What the view loaded: the file's bytes and the URL of the DXF shown first. */
export interface CadDrawingRefs {
  original: Uint8Array | null;
  dwg: boolean;
  originalUrl: string | null;
  /** The DXF on screen: the original URL or an edited one. */
  shownUrl: string | null;
}

export interface CadEditSession {
  editing: boolean;
  texts: OfferedText[];
  boxes: Record<string, Box>;
  loaded: boolean;
  edits: CadEdits;
  applying: boolean;
  error: string | null;
  unsaved: number;
  start(): void;
  close(): void;
  confirm(text: OfferedText, value: string): void;
  undoAll(): void;
  editedFile(): Promise<Uint8Array | null>;
  markSaved(): void;
}

export function useCadEdits(
  stageRef: MutableRefObject<CadStage | null>,
  drawing: MutableRefObject<CadDrawingRefs>,
  hidden: MutableRefObject<ReadonlySet<string>>,
  t: Lookup,
  resetKey: string,
): CadEditSession {
  const [editing, setEditing] = useState(false);
  const [records, setRecords] = useState<CadTextRecord[] | null>(null);
  const [boxes, setBoxes] = useState<Record<string, Box>>({});
  const [edits, setEdits] = useState<CadEdits>(new Map());
  const editsRef = useRef<CadEdits>(edits);
  const [applying, setApplying] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [savedKey, setSavedKey] = useState(editsKey(new Map()));
  const queue = useRef(new CadApplyQueue());
  const applied = useRef({ key: editsKey(new Map()), file: null as Uint8Array | null });
  const loading = useRef(false);

  useEffect(() => {
    setEditing(false);
    setRecords(null);
    setBoxes({});
    setEdits((editsRef.current = new Map()));
    setError(null);
    setSavedKey(editsKey(new Map()));
    queue.current = new CadApplyQueue();
    applied.current = { key: editsKey(new Map()), file: null };
    loading.current = false;
  }, [resetKey]);

  const failText = useCallback(
    (reason: string) => {
      const missing = missingCount(reason);
      return missing === null ? fillPlaceholder(t('cadEditFailed'), 'reason', reason) : fillPlaceholder(t('cadEditMissing'), 'n', missing);
    },
    [t],
  );

  const refreshBoxes = useCallback(async () => {
    const url = drawing.current.shownUrl;
    if (url) setBoxes(await cadTextBoxes(await bytesAt(url)));
  }, [drawing]);

  const start = useCallback(() => {
    setEditing(true);
    const { original, dwg } = drawing.current;
    if (dwg) {
      setError(t('cadEditDwg'));
      return;
    }
    if (records || loading.current || !original) return;
    loading.current = true;
    setError(null);
    const copy = original.slice();
    const list = runCadWorker<{ json: string }>(startCadEditWorker, { op: 'list', bytes: copy.buffer, dwg: false }, [copy.buffer], CAD_EDIT_MS);
    Promise.all([list, refreshBoxes()])
      .then(([answer]) => {
        const texts = JSON.parse(answer.json) as CadTextRecord[];
        DebugLog('cad edit ready', texts.length);
        setRecords(texts);
      })
      .catch((failure: unknown) => setError(failText(errorText(failure))))
      .finally(() => {
        loading.current = false;
      });
  }, [drawing, records, refreshBoxes, failText, t]);

  const apply = useCallback(
    (next: CadEdits, list: CadTextRecord[]) =>
      queue.current.run(async () => {
        const key = editsKey(next);
        const refs = drawing.current;
        const stage = stageRef.current;
        if (key === applied.current.key || !refs.original || !stage) return;
        setApplying(true);
        setError(null);
        try {
          if (next.size) {
            const copy = refs.original.slice();
            const answer = await runCadWorker<{ file: ArrayBuffer; dxf: ArrayBuffer }>(
              startCadEditWorker,
              { op: 'apply', bytes: copy.buffer, dwg: refs.dwg, edits: editTriples(next, list) },
              [copy.buffer],
              CAD_EDIT_MS,
            );
            const url = URL.createObjectURL(new Blob([answer.dxf], { type: 'application/dxf' }));
            await stage.reload(url, hidden.current);
            if (refs.shownUrl && refs.shownUrl !== refs.originalUrl) URL.revokeObjectURL(refs.shownUrl);
            refs.shownUrl = url;
            applied.current = { key, file: new Uint8Array(answer.file) };
          } else {
            if (refs.shownUrl !== refs.originalUrl && refs.originalUrl) {
              const edited = refs.shownUrl;
              await stage.reload(refs.originalUrl, hidden.current);
              refs.shownUrl = refs.originalUrl;
              if (edited) URL.revokeObjectURL(edited);
            }
            applied.current = { key, file: null };
          }
          await refreshBoxes();
        } catch (failure) {
          setError(failText(errorText(failure)));
        } finally {
          setApplying(false);
        }
      }),
    [drawing, stageRef, hidden, refreshBoxes, failText],
  );

  const texts = useMemo(() => (records ? offeredTexts(records, boxes) : []), [records, boxes]);

  const change = useCallback(
    (next: CadEdits) => {
      if (editsKey(next) === editsKey(editsRef.current)) return;
      setEdits((editsRef.current = next));
      if (records) void apply(next, records);
    },
    [apply, records],
  );

  const key = editsKey(edits);
  return {
    editing,
    texts,
    boxes,
    loaded: records !== null,
    edits,
    applying,
    error,
    unsaved: key === savedKey ? 0 : edits.size,
    start,
    close: () => setEditing(false),
    confirm: (text, value) => change(confirmEdit(editsRef.current, text, value)),
    undoAll: () => change(new Map()),
    editedFile: async () => {
      await queue.current.idle();
      return applied.current.file;
    },
    markSaved: () => setSavedKey(applied.current.key),
  };
}
