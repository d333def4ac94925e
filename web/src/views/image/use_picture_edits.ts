import { useCallback, useEffect, useRef, useState } from 'react';
import { bytesToBase64 } from '../../bridge/base64';
import { replaceBase64File, writeBase64File } from '../../bridge/commands';
import { DebugLog } from '../../debug/debug_log';
import { baseName, folderOf } from '../../documents/paths';
import { askSavePath } from '../../documents/save_path';
import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { canUndo, isUnsaved, markSaved, newest, pushEdit, startHistory, undoEdit, type EditHistory } from './edit_history';
import { editEncoding } from './image_formats';
import { decodeToCanvas, encodeCanvas, labelled, PictureTooLarge, rotated } from './picture_canvas';
import type { TextLabel } from './text_label';
import { errorText } from '../../bridge/command_error';

export const NOTICE_MS = 2600;

// One picture of the history: the original is decoded on the first edit.
export interface PictureEntry {
  canvas: HTMLCanvasElement | null;
  url: string;
}

export interface PictureEdits {
  shownUrl: string;
  canUndo: boolean;
  unsaved: boolean;
  busy: boolean;
  notice: string | null;
  rotate(direction: 'left' | 'right'): void;
  addLabel(label: TextLabel): void;
  undo(): void;
  save(): void;
  saveAs(): void;
  // The newest picture: a canvas once edited, else only the original's URL.
  newestEntry(): PictureEntry;
}

interface EditInput {
  path: string;
  originalUrl: string;
  t: Lookup;
  onDirty?(): void;
  onClean?(): void;
}

async function canvasUrl(canvas: HTMLCanvasElement): Promise<string> {
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('image-encode-failed');
  return URL.createObjectURL(blob);
}


// Rotations and labels on a history of canvases, saved in place or as a new file.
export function usePictureEdits({ path, originalUrl, t, onDirty, onClean }: EditInput): PictureEdits {
  const [history, setHistory] = useState<EditHistory<PictureEntry>>(() => startHistory({ canvas: null, url: originalUrl }));
  const [busy, setBusy] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const current = useRef(history);
  current.current = history;
  const owned = useRef(new Set<string>());

  // A new picture source starts over.
  useEffect(() => {
    setHistory(startHistory({ canvas: null, url: originalUrl }));
  }, [originalUrl]);

  // Edited pictures' URLs go when the view does.
  useEffect(() => () => owned.current.forEach((url) => URL.revokeObjectURL(url)), []);

  useEffect(() => {
    if (notice === null) return;
    const timer = setTimeout(() => setNotice(null), NOTICE_MS);
    return () => clearTimeout(timer);
  }, [notice]);

  const unsaved = isUnsaved(history);
  const reported = useRef(false);
  useEffect(() => {
    if (unsaved && !reported.current) onDirty?.();
    if (!unsaved && reported.current) onClean?.();
    reported.current = unsaved;
  }, [unsaved]);

  const newestCanvas = useCallback(async () => {
    const entry = newest(current.current);
    if (!entry.canvas) entry.canvas = await decodeToCanvas(entry.url);
    return entry.canvas;
  }, []);

  const edit = (change: (canvas: HTMLCanvasElement) => HTMLCanvasElement) => {
    if (busy) return;
    setBusy(true);
    void (async () => {
      try {
        const canvas = change(await newestCanvas());
        const url = await canvasUrl(canvas);
        owned.current.add(url);
        setHistory((previous) => pushEdit(previous, { canvas, url }));
      } catch (error) {
        if (error instanceof PictureTooLarge) setNotice(t('imgTooLarge'));
        else {
          DebugLog('image edit FAILED:', path, errorText(error));
          setNotice(t('imageFailed'));
        }
      } finally {
        setBusy(false);
      }
    })();
  };

  const write = (run: () => Promise<void>) => {
    if (busy) return;
    setBusy(true);
    void run().finally(() => setBusy(false));
  };

  const save = () =>
    write(async () => {
      const saving = current.current;
      try {
        const bytes = await encodeCanvas(await newestCanvas(), editEncoding(path));
        await replaceBase64File(path, bytesToBase64(bytes));
        setHistory((previous) => (newest(previous) === newest(saving) ? markSaved(previous) : { ...previous, saved: newest(saving) }));
        setNotice(t('imgSaved'));
        DebugLog('image edit saved:', path);
      } catch (error) {
        const text = errorText(error);
        DebugLog('image edit FAILED:', path, text);
        setNotice(text.includes('replace-readonly') ? t('imgSaveReadonly') : fillPlaceholder(t('imgSaveFailed'), 'reason', text));
      }
    });

  const saveAs = () =>
    write(async () => {
      const encoding = editEncoding(path);
      const name = baseName(path);
      const stem = name.includes('.') ? name.slice(0, name.lastIndexOf('.')) : name;
      try {
        const target = await askSavePath(`${stem}-${t('imgEditedSuffix')}.${encoding.extension}`, encoding.extension, folderOf(path) || null);
        if (!target) return;
        const bytes = await encodeCanvas(await newestCanvas(), encoding);
        await writeBase64File(target, bytesToBase64(bytes));
        setNotice(fillPlaceholder(t('imgSavedAs'), 'name', baseName(target)));
        DebugLog('image edit saved as:', target);
      } catch (error) {
        const text = errorText(error);
        DebugLog('image edit FAILED:', path, text);
        setNotice(fillPlaceholder(t('imgSaveFailed'), 'reason', text));
      }
    });

  return {
    shownUrl: newest(history).url,
    canUndo: canUndo(history),
    unsaved,
    busy,
    notice,
    rotate: (direction) => edit((canvas) => rotated(canvas, direction)),
    addLabel: (label) => edit((canvas) => labelled(canvas, label)),
    undo: () => setHistory((previous) => undoEdit(previous)),
    save,
    saveAs,
    newestEntry: () => newest(current.current),
  };
}
