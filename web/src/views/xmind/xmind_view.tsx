import { useEffect, useMemo, useRef, useState } from 'react';
import { readFileBytes } from '../../bridge/commands/file_commands';
import { DebugLog } from '../../debug/debug_log';
import { errorText } from '../../bridge/command_error';
import { baseName } from '../../documents/paths';
import type { Lookup } from '../../i18n/translate';
import { ArchiveSession } from '../../workers/archive/archive_session';
import { archiveFailureText } from '../archive/archive_failure';
import { useReadingCopy } from '../reading_copy';
import type { ViewProps } from '../view_contract';
import { NO_CONTENT, outlineRows, sheetsFromJson, sheetsFromXml, shownTitle, topicCount, type Sheet } from './xmind_document';
import './xmind_view.css';

export interface XmindViewProps extends Pick<ViewProps, 'path' | 'zoom'> {
  t: Lookup;
}

type Loaded = { status: 'loading' } | { status: 'failed'; message: string } | { status: 'shown'; sheets: Sheet[] };

// The package's content file, JSON first; members are unpacked in a worker under the member cap.
async function readSheets(path: string, signal: AbortSignal): Promise<Sheet[]> {
  const session = new ArchiveSession();
  signal.addEventListener('abort', () => session.close());
  try {
    const listing = await session.open(await readFileBytes(path), baseName(path), 'zip');
    const has = (name: string) => listing.entries.some((entry) => !entry.dir && entry.path === name);
    const decode = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
    let sheets: Sheet[] = [];
    if (has('content.json')) sheets = sheetsFromJson(decode(await session.read('content.json')));
    else if (has('content.xml')) sheets = sheetsFromXml(decode(await session.read('content.xml')));
    if (sheets.length === 0) throw new Error(NO_CONTENT);
    return sheets;
  } finally {
    session.close();
  }
}

// A mind map as an indented outline, one sheet at a time; read-only, its text can be copied.
export function XmindView({ path, zoom = 1, t }: XmindViewProps) {
  const [loaded, setLoaded] = useState<Loaded>({ status: 'loading' });
  const [sheetIndex, setSheetIndex] = useState(0);
  const [collapsed, setCollapsed] = useState<ReadonlySet<number>>(new Set());
  const outline = useRef<HTMLDivElement>(null);
  useReadingCopy(outline, loaded.status === 'shown');

  useEffect(() => {
    const leave = new AbortController();
    const name = baseName(path);
    readSheets(path, leave.signal).then(
      (sheets) => {
        if (leave.signal.aborted) return;
        DebugLog('xmind OK:', name, `sheets=${sheets.length}`, `nodes=${topicCount(sheets[0]!.root)}`);
        setLoaded({ status: 'shown', sheets });
      },
      (error: unknown) => {
        if (leave.signal.aborted) return;
        DebugLog('xmind FAILED:', name, errorText(error));
        setLoaded({ status: 'failed', message: errorText(error) === NO_CONTENT ? t('xmindNoContent') : archiveFailureText(errorText(error), t) });
      },
    );
    return () => leave.abort();
  }, [path]);

  const sheet = loaded.status === 'shown' ? (loaded.sheets[sheetIndex] ?? null) : null;
  const rows = useMemo(() => (sheet ? outlineRows(sheet.root, collapsed) : []), [sheet, collapsed]);

  if (loaded.status === 'loading') return <div className="tiru-xmind tiru-xmind--message tiru-muted">…</div>;
  if (loaded.status === 'failed') {
    return (
      <div className="tiru-xmind tiru-xmind--message" role="alert">
        {t('xmindFailed')}：{loaded.message}
      </div>
    );
  }
  const showSheet = (index: number) => {
    setSheetIndex(index);
    setCollapsed(new Set());
  };
  const toggle = (id: number) =>
    setCollapsed((previous) => {
      const next = new Set(previous);
      if (!next.delete(id)) next.add(id);
      return next;
    });
  return (
    <div className="tiru-xmind" data-tiru-view="XmindView">
      {loaded.sheets.length > 1 && (
        <div className="tiru-xmind__tabs" role="tablist">
          {loaded.sheets.map((each, index) => (
            <button
              key={index}
              type="button"
              role="tab"
              aria-selected={index === sheetIndex}
              className={index === sheetIndex ? 'tiru-xmind__tab tiru-xmind__tab--current' : 'tiru-xmind__tab'}
              onClick={() => showSheet(index)}
            >
              {shownTitle(each.title, t)}
            </button>
          ))}
        </div>
      )}
      <div className="tiru-xmind__scroll">
        <div ref={outline} className="tiru-xmind__outline" data-reading-copy="supported" style={{ zoom }}>
          {rows.map(({ topic, depth }) => {
            const open = !collapsed.has(topic.id);
            const level = depth === 0 ? 'root' : depth === 1 ? 'first' : 'deep';
            return (
              <div key={topic.id} className="tiru-xmind__row" data-depth={depth}>
                {depth > 0 && <span className="tiru-xmind__guides" style={{ width: depth * 22 }} aria-hidden="true" />}
                {topic.children.length > 0 ? (
                  <button
                    type="button"
                    className="tiru-xmind__toggle"
                    data-reading-copy-ignore="1"
                    title={open ? t('collapseNode') : t('expandNode')}
                    aria-label={open ? t('collapseNode') : t('expandNode')}
                    aria-expanded={open}
                    onClick={() => toggle(topic.id)}
                  >
                    {open ? '−' : '+'}
                  </button>
                ) : (
                  <span className="tiru-xmind__toggle-space" />
                )}
                <span className={`tiru-xmind__topic tiru-xmind__topic--${level}`}>{shownTitle(topic.title, t)}</span>
                {topic.note !== null && (
                  <span className="tiru-xmind__note" data-reading-copy-ignore="1" title={topic.note}>
                    📝
                  </span>
                )}
              </div>
            );
          })}
        </div>
      </div>
    </div>
  );
}
