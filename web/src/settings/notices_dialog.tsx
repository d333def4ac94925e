import { useEffect, useRef, useState } from 'react';
import { copyText } from '../bridge/copy_text';
import type { Lookup } from '../i18n/translate';
import { ModalFrame } from './modal_frame';
import { fetchNotices, NOTICES_TEXT, OPEN_NOTICES_EVENT, searchNotices, type Notices } from './notices';

type Loading = { phase: 'idle' } | { phase: 'loading' } | { phase: 'failed' } | { phase: 'loaded'; notices: Notices };

const COPIED_MS = 1_600;

async function noticesText(): Promise<string> {
  const response = await fetch(NOTICES_TEXT);
  if (!response.ok) throw new Error(`notices text: ${response.status}`);
  return response.text();
}

// The notices of the open-source components; opened by "velt:openNotices". A failed load
// stays failed until the page reloads.
export function NoticesDialog({ t }: { t: Lookup }) {
  const [open, setOpen] = useState(false);
  const [loading, setLoading] = useState<Loading>({ phase: 'idle' });
  const [query, setQuery] = useState('');
  const [opened, setOpened] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const started = useRef(false);

  useEffect(() => {
    const onOpen = () => setOpen(true);
    window.addEventListener(OPEN_NOTICES_EVENT, onOpen);
    return () => window.removeEventListener(OPEN_NOTICES_EVENT, onOpen);
  }, []);

  useEffect(() => {
    if (!open || started.current) return;
    started.current = true;
    setLoading({ phase: 'loading' });
    void fetchNotices().then((notices) => setLoading(notices ? { phase: 'loaded', notices } : { phase: 'failed' }));
  }, [open]);

  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), COPIED_MS);
    return () => window.clearTimeout(timer);
  }, [copied]);

  if (!open) return null;
  const close = () => setOpen(false);
  const copyAll = () => {
    copyText(noticesText()).then(
      () => setCopied(true),
      () => undefined,
    );
  };
  const loaded = loading.phase === 'loaded' ? loading.notices : null;
  const shown = loaded ? searchNotices(loaded.components, query) : [];

  return (
    <ModalFrame label={t('ossTitle')} onClose={close} className="tiru-notices">
      <button type="button" className="tiru-dialog-close" title={t('ossClose')} aria-label={t('ossClose')} onClick={close}>
        ×
      </button>
      <h2 className="tiru-dialog-title">{t('ossTitle')}</h2>
      <p className="tiru-muted">{t('ossIntro')}</p>
      {loaded && (
        <div className="tiru-notices-tools">
          <input type="search" value={query} placeholder={t('ossSearch')} aria-label={t('ossSearch')} onChange={(event) => setQuery(event.target.value)} />
          <span className="tiru-muted" data-tiru-notices-count="">
            {shown.length} / {loaded.count} {t('ossCount')}
          </span>
          <button type="button" onClick={copyAll}>
            {copied ? t('ossCopied') : t('ossCopy')}
          </button>
        </div>
      )}
      <div className="tiru-notices-list" data-tiru-notices={loading.phase}>
        {loading.phase === 'loading' && <p className="tiru-muted">{t('ossLoading')}</p>}
        {loading.phase === 'failed' && <p className="tiru-notices-failed">{t('ossFailed')}</p>}
        {loaded && shown.length === 0 && <p className="tiru-muted">—</p>}
        {shown.map((component) => {
          const key = `${component.name}@${component.version}`;
          const isOpen = opened === key;
          return (
            <div key={key} className="tiru-notice-entry">
              <button type="button" className="tiru-notice-row" aria-expanded={isOpen} onClick={() => setOpened(isOpen ? null : key)}>
                <span aria-hidden="true">{isOpen ? '▾' : '▸'}</span> <b>{component.name}</b>{' '}
                <span className="tiru-muted">{component.version}</span> <span className="tiru-notice-licence">{component.license}</span>
              </button>
              {isOpen && (
                <div className="tiru-notice-detail">
                  {component.homepage && <div className="tiru-selectable">{component.homepage}</div>}
                  {component.notice && <pre className="tiru-notice-text">{component.notice}</pre>}
                  <pre className="tiru-notice-text">{component.text}</pre>
                </div>
              )}
            </div>
          );
        })}
      </div>
    </ModalFrame>
  );
}
