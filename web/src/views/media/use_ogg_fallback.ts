import { useCallback, useEffect, useRef, useState } from 'react';
import { DebugLog } from '../../debug/debug_log';
import { baseName } from '../../documents/paths';
import { oggFileToWav } from './ogg_fallback';

export type OggFallback =
  | { state: 'idle' }
  | { state: 'decoding' }
  | { state: 'decoded'; url: string }
  | { state: 'failed' };

// Decodes the file into a WAV in memory, once per path and only from idle.
export function useOggFallback(path: string, onFailed: () => void): { fallback: OggFallback; start(): void } {
  const [fallback, setFallback] = useState<OggFallback>({ state: 'idle' });
  const started = useRef(false);
  const abort = useRef<AbortController | null>(null);
  const failed = useRef(onFailed);
  failed.current = onFailed;

  useEffect(() => {
    started.current = false;
    setFallback({ state: 'idle' });
    return () => abort.current?.abort();
  }, [path]);

  useEffect(() => () => {
    if (fallback.state === 'decoded') URL.revokeObjectURL(fallback.url);
  }, [fallback]);

  const start = useCallback(() => {
    if (started.current) return;
    started.current = true;
    const controller = new AbortController();
    abort.current = controller;
    setFallback({ state: 'decoding' });
    const name = baseName(path);
    oggFileToWav(path, controller.signal).then(
      (wav) => {
        if (controller.signal.aborted) return;
        DebugLog('audio ogg fallback decoded:', name, `wavBytes=${wav.length}`);
        setFallback({ state: 'decoded', url: URL.createObjectURL(new Blob([wav], { type: 'audio/wav' })) });
      },
      (error: unknown) => {
        if (controller.signal.aborted) return;
        DebugLog('audio ogg fallback FAILED:', name, String(error));
        setFallback({ state: 'failed' });
        failed.current();
      },
    );
  }, [path]);

  return { fallback, start };
}
