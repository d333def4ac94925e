import { useRef, useState } from 'react';
import { bytesToBase64 } from '../../bridge/base64';
import { ocrImage } from '../../bridge/commands';
import { DebugLog } from '../../debug/debug_log';
import type { Lookup } from '../../i18n/translate';
import { decodeScaled, encodeCanvas, scaledDown } from './picture_canvas';
import type { PictureEntry } from './use_picture_edits';
import { errorText } from '../../bridge/command_error';

export type Recognition =
  | { status: 'idle' }
  | { status: 'running' }
  | { status: 'done'; text: string }
  | { status: 'failed'; message: string };

export function recognitionFailureText(error: unknown, t: Lookup): string {
  const text = errorText(error);
  if (text.includes('ocr-no-language')) return t('imgOcrNoLanguage');
  if (text.includes('ocr-unavailable')) return t('imgOcrUnavailable');
  return t('imgOcrFailed');
}

// Reads the text of the newest picture through the system's recognition.
export function useTextRecognition(path: string, maxSide: number, t: Lookup) {
  const [state, setState] = useState<Recognition>({ status: 'idle' });
  const run = useRef(0);
  const recognise = async (entry: PictureEntry) => {
    const id = ++run.current;
    setState({ status: 'running' });
    try {
      const canvas = entry.canvas ? scaledDown(entry.canvas, maxSide) : await decodeScaled(entry.url, maxSide);
      const png = await encodeCanvas(canvas, { mime: 'image/png', extension: 'png' });
      const lines = await ocrImage(bytesToBase64(png));
      if (id !== run.current) return;
      DebugLog('image ocr OK:', path, lines.length);
      setState({ status: 'done', text: lines.join('\n') });
    } catch (error) {
      if (id !== run.current) return;
      DebugLog('image ocr FAILED:', path, String(error));
      setState({ status: 'failed', message: recognitionFailureText(error, t) });
    }
  };
  const close = () => {
    run.current += 1;
    setState({ status: 'idle' });
  };
  return { state, recognise, close };
}
