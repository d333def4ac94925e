import { useEffect, useRef, useState } from 'react';
import type { Lookup } from '../../i18n/translate';
import { compileComponentInWorker } from '../../workers/component_compile/component_compiler';
import { moduleCdn } from './module_cdn';
import { collectPackages, importMap } from './preview_packages';
import { previewPage } from './preview_page';
import { errorText } from '../../bridge/command_error';
import './react_preview.css';

export interface ReactPreviewProps {
  source: string;
  t: Lookup;
  onReady?(): void;
  onError?(message: string): void;
}

type Preview = { state: 'compiling' } | { state: 'failed'; message: string } | { state: 'ready'; page: string };

// Tailwind's in-browser build goes into every frame; it is loaded once, on first use.
let tailwindScript: Promise<string> | null = null;
const loadTailwind = () => (tailwindScript ??= import('@tailwindcss/browser?raw').then((module) => module.default));

const pageColour = (name: string, fallback: string) =>
  getComputedStyle(document.documentElement).getPropertyValue(name).trim() || fallback;

// A TSX or JSX file as a live page in a frame that reaches neither the page, its storage nor
// the command bridge (opaque origin); its packages come from the module CDN.
export function ReactPreview({ source, t, onReady, onError }: ReactPreviewProps) {
  const [preview, setPreview] = useState<Preview>({ state: 'compiling' });
  const reported = useRef({ onReady, onError });
  reported.current = { onReady, onError };

  useEffect(() => {
    // A newer source ends this compile; its answer, if any, is dropped.
    const stop = new AbortController();
    setPreview({ state: 'compiling' });
    void (async () => {
      try {
        const [compiled, tailwind] = await Promise.all([compileComponentInWorker(source, { signal: stop.signal }), loadTailwind()]);
        if (stop.signal.aborted) return;
        const page = previewPage({
          importMap: importMap(moduleCdn(), collectPackages(source)),
          code: compiled.code,
          exportNames: compiled.exportNames,
          tailwindScript: tailwind,
          background: pageColour('--bg', '#ffffff'),
          muted: pageColour('--muted', '#888888'),
          texts: { failed: t('reactPreviewFailed'), sourceHint: t('reactPreviewSourceHint'), noComponent: t('reactNoComponent') },
        });
        setPreview({ state: 'ready', page });
      } catch (error) {
        if (stop.signal.aborted) return;
        const message = errorText(error);
        setPreview({ state: 'failed', message });
        reported.current.onError?.(message);
      }
    })();
    return () => stop.abort(new Error('superseded'));
  }, [source, t]);

  if (preview.state === 'compiling') {
    return (
      <div className="tiru-react-preview tiru-react-preview-note" data-tiru-view="ReactPreview" data-reading-copy="unsupported">
        {t('reactCompiling')}
      </div>
    );
  }
  if (preview.state === 'failed') {
    return (
      <div className="tiru-react-preview tiru-react-preview-note" data-tiru-view="ReactPreview" data-reading-copy="unsupported" role="alert">
        <div className="tiru-react-preview-glyph">⚛️</div>
        <div>{t('reactCompileFail')}</div>
        <small>{preview.message}</small>
      </div>
    );
  }
  return (
    <iframe
      className="tiru-react-preview"
      data-tiru-view="ReactPreview"
      data-reading-copy="unsupported"
      title="react-preview"
      sandbox="allow-scripts allow-popups"
      srcDoc={preview.page}
      onLoad={() => reported.current.onReady?.()}
    />
  );
}
