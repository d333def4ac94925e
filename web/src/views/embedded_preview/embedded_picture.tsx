import { useEffect, useRef, useState } from 'react';
import { DebugLog } from '../../debug/debug_log';
import { baseName } from '../../documents/paths';
import { maxZoom } from '../../documents/zoom';
import type { Lookup } from '../../i18n/translate';
import { ZoomablePicture } from '../image/zoomable_picture';
import type { ViewProps } from '../view_contract';
import { errorText } from '../../bridge/command_error';
import '../image/image_view.css';

// A failure with the code the view reports.
export class PreviewFailure extends Error {}

// What a load gives: bytes to show through an in-memory URL, or a URL the view does not own.
export type PictureSource = Blob | string;

export interface EmbeddedPictureProps extends Pick<ViewProps, 'path' | 'zoom' | 'onZoomBy' | 'onReady' | 'onReadyError'> {
  t: Lookup;
  // The view's name, and the log's name for this kind (e.g. "raw").
  view: string;
  label: string;
  load(signal: AbortSignal): Promise<PictureSource>;
  // Tried once when the first picture does not display.
  retry?(signal: AbortSignal): Promise<PictureSource>;
  // The code when a picture does not display (and there is no retry left).
  notShown: string;
  icon: string;
  failureText(code: string): string;
  retryingText?: string;
}

type Shown =
  | { status: 'loading'; retrying: boolean }
  | { status: 'ready'; url: string; retried: boolean }
  | { status: 'failed'; code: string };


// The picture a view takes out of a file, in the image view's zoomable picture. Reports ready or
// failure once per mount, releases its in-memory URL when left and ignores late answers.
export function EmbeddedPicture(props: EmbeddedPictureProps) {
  const { path, zoom = 1, onZoomBy, t, label, icon } = props;
  const [shown, setShown] = useState<Shown>({ status: 'loading', retrying: false });
  const latest = useRef(props);
  latest.current = props;
  const reported = useRef(false);
  const attempt = useRef<{ abort: AbortController; url: string | null } | null>(null);

  const report = (code: string | null) => {
    if (reported.current) return;
    reported.current = true;
    if (code === null) latest.current.onReady?.();
    else latest.current.onReadyError?.(code);
  };

  const run = (loader: (signal: AbortSignal) => Promise<PictureSource>, retried: boolean) => {
    const abort = new AbortController();
    const current = { abort, url: null as string | null };
    attempt.current = current;
    setShown({ status: 'loading', retrying: retried });
    loader(abort.signal).then(
      (source) => {
        if (abort.signal.aborted) return;
        const url = typeof source === 'string' ? source : URL.createObjectURL(source);
        if (typeof source !== 'string') current.url = url;
        setShown({ status: 'ready', url, retried });
      },
      (error: unknown) => {
        if (abort.signal.aborted) return;
        DebugLog(`${label} FAILED:`, baseName(path), errorText(error));
        setShown({ status: 'failed', code: errorText(error) });
        report(errorText(error));
      },
    );
  };

  const release = () => {
    const current = attempt.current;
    attempt.current = null;
    current?.abort.abort();
    if (current?.url) URL.revokeObjectURL(current.url);
  };

  useEffect(() => {
    reported.current = false;
    run(latest.current.load, false);
    return release;
    // A new path mounts a new view; the loaders are read when they run.
  }, [path]);

  const notDisplayed = (retried: boolean) => {
    const { retry, notShown } = latest.current;
    release();
    if (retry && !retried) {
      DebugLog(`${label} not shown, trying again:`, baseName(path));
      run(retry, true);
      return;
    }
    DebugLog(`${label} FAILED:`, baseName(path), notShown);
    setShown({ status: 'failed', code: notShown });
    report(notShown);
  };

  let body;
  if (shown.status === 'failed') {
    body = (
      <div className="tiru-image-failed" role="alert">
        <div className="tiru-image-failed-icon">{icon}</div>
        <p>{props.failureText(shown.code)}</p>
        <p className="tiru-muted">{baseName(path)}</p>
      </div>
    );
  } else if (shown.status === 'loading') {
    body = <div className="tiru-image-loading tiru-muted">{shown.retrying && props.retryingText ? props.retryingText : '…'}</div>;
  } else {
    const retried = shown.retried;
    body = (
      <ZoomablePicture
        src={shown.url}
        dpi={null}
        zoom={zoom}
        maxZoom={maxZoom('image')}
        onZoomBy={onZoomBy}
        t={t}
        onShown={(size) => {
          DebugLog(`${label} OK:`, baseName(path), `${size.width}x${size.height}`);
          report(null);
        }}
        onFailed={() => notDisplayed(retried)}
      />
    );
  }
  return (
    <div className="tiru-image-view" data-tiru-view={props.view}>
      {body}
    </div>
  );
}
