import { useEffect, useState } from 'react';
import { readFileBytes } from '../../bridge/commands';
import { DebugLog } from '../../debug/debug_log';
import { decodeTiffInWorker } from '../../workers/reader_workers';
import { declaresTooManyPixels, looksTruncated } from './declared_size';
import { statedDpi } from './image_density';
import { imageMime, needsTiffDecoder } from './image_formats';
import { errorText } from '../../bridge/command_error';

export type PictureSource =
  | { status: 'loading' }
  | { status: 'ready'; url: string; dpi: number | null }
  | { status: 'failed' };

export const DECODE_FAILED = 'image-decode-failed';

// The file's bytes as an in-memory URL the engine can show: TIFF pages are turned into PNG
// in a worker first. The URL is released when the path or generation changes.
export function usePictureSource(path: string, generation: number, onReadyError?: (message: string) => void): PictureSource {
  const [source, setSource] = useState<PictureSource>({ status: 'loading' });
  useEffect(() => {
    setSource({ status: 'loading' });
    const abort = new AbortController();
    let url: string | null = null;
    const fail = (line: string, error: unknown, message: string) => {
      if (abort.signal.aborted) return;
      DebugLog(line, path, String(error));
      setSource({ status: 'failed' });
      onReadyError?.(message);
    };
    void (async () => {
      let bytes: ArrayBuffer;
      try {
        bytes = await readFileBytes(path);
      } catch (error) {
        fail('image bytes FAILED:', error, errorText(error));
        return;
      }
      try {
        const view = new Uint8Array(bytes);
        if (view.length === 0) throw new Error('the file is empty');
        if (declaresTooManyPixels(view)) throw new Error('the picture declares too many pixels');
        if (looksTruncated(view)) throw new Error('the file ends before the picture does');
        const dpi = statedDpi(view);
        const blob = needsTiffDecoder(path)
          ? new Blob([(await decodeTiffInWorker(bytes, { signal: abort.signal })).png as BlobPart], { type: 'image/png' })
          : new Blob([bytes], { type: imageMime(path) });
        if (abort.signal.aborted) return;
        url = URL.createObjectURL(blob);
        setSource({ status: 'ready', url, dpi });
      } catch (error) {
        fail('image FAILED:', error, DECODE_FAILED);
      }
    })();
    return () => {
      abort.abort(new Error('the picture is no longer shown'));
      if (url) URL.revokeObjectURL(url);
    };
    // A new path or generation reloads; the error callback is read when it is needed.
  }, [path, generation]);
  return source;
}
