import { useEffect, useMemo, useRef, useState } from 'react';
import { readFileBytes, statFiles } from '../../bridge/commands/file_commands';
import { DebugLog } from '../../debug/debug_log';
import { errorText } from '../../bridge/command_error';
import { baseName } from '../../documents/paths';
import type { Lookup } from '../../i18n/translate';
import { ARCHIVE_LIMIT, ARCHIVE_TOO_LARGE } from '../../workers/archive/archive_limits';
import type { ArchiveListing } from '../../workers/archive/archive_reader';
import { ArchiveSession } from '../../workers/archive/archive_session';
import { CodeView } from '../code/code_view';
import type { ViewProps } from '../view_contract';
import { archiveFailureText } from './archive_failure';
import { buildTree, formatSize, visibleRows, type TreeNode } from './archive_tree';
import { memberShape } from './member_preview';
import './archive_view.css';

export interface ArchiveViewProps extends Pick<ViewProps, 'path' | 'zoom'> {
  t: Lookup;
}

type Opened = { status: 'loading' } | { status: 'failed'; message: string } | { status: 'shown'; listing: ArchiveListing };

type Preview =
  | { status: 'loading' }
  | { status: 'image'; url: string }
  | { status: 'text'; text: string }
  | { status: 'binary'; size: number }
  | { status: 'error'; message: string };

// A ZIP, TAR or gzip file as a folder tree with a preview of one member; nothing is extracted to disk.
export function ArchiveView({ path, zoom = 1, t }: ArchiveViewProps) {
  const [opened, setOpened] = useState<Opened>({ status: 'loading' });
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [selected, setSelected] = useState<TreeNode | null>(null);
  const [preview, setPreview] = useState<Preview | null>(null);
  const session = useRef<ArchiveSession | null>(null);
  const shownUrl = useRef<string | null>(null);
  const previewTurn = useRef(0);

  const releaseUrl = () => {
    if (shownUrl.current) URL.revokeObjectURL(shownUrl.current);
    shownUrl.current = null;
  };

  useEffect(() => {
    const reader = new ArchiveSession();
    session.current = reader;
    let left = false;
    const name = baseName(path);
    void (async () => {
      const [meta] = await statFiles([path]);
      if (meta && meta.size > ARCHIVE_LIMIT) throw new Error(ARCHIVE_TOO_LARGE);
      const listing = await reader.open(await readFileBytes(path), name);
      if (left) return;
      DebugLog('archive OK:', name, `files=${listing.entries.filter((entry) => !entry.dir).length}`);
      setOpened({ status: 'shown', listing });
    })().catch((error: unknown) => {
      if (left) return;
      DebugLog('archive FAILED:', name, errorText(error));
      setOpened({ status: 'failed', message: archiveFailureText(errorText(error), t) });
    });
    return () => {
      left = true;
      previewTurn.current++;
      reader.close();
      releaseUrl();
    };
  }, [path]);

  const tree = useMemo(() => (opened.status === 'shown' ? buildTree(opened.listing.entries) : null), [opened]);
  const rows = useMemo(() => (tree ? visibleRows(tree, collapsed) : []), [tree, collapsed]);

  const toggle = (folder: string) =>
    setCollapsed((previous) => {
      const next = new Set(previous);
      if (!next.delete(folder)) next.add(folder);
      return next;
    });

  const choose = (node: TreeNode) => {
    const turn = ++previewTurn.current;
    releaseUrl();
    setSelected(node);
    const shape = memberShape(node.name);
    if (shape.kind === 'binary') {
      setPreview({ status: 'binary', size: node.size });
      return;
    }
    setPreview({ status: 'loading' });
    session.current!.read(node.path).then(
      (bytes) => {
        if (turn !== previewTurn.current) return;
        DebugLog('archive preview:', node.path, `${bytes.length} B`);
        if (shape.kind === 'text') {
          setPreview({ status: 'text', text: new TextDecoder().decode(bytes) });
          return;
        }
        const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type: shape.type }));
        shownUrl.current = url;
        setPreview({ status: 'image', url });
      },
      (error: unknown) => {
        if (turn !== previewTurn.current) return;
        DebugLog('archive preview FAILED:', node.path, errorText(error));
        setPreview({ status: 'error', message: archiveFailureText(errorText(error), t) });
      },
    );
  };

  if (opened.status === 'loading') return <div className="tiru-archive tiru-archive--message tiru-muted">…</div>;
  if (opened.status === 'failed') {
    return (
      <div className="tiru-archive tiru-archive--message" role="alert">
        {t('archiveFailed')}：{opened.message}
      </div>
    );
  }
  const files = opened.listing.entries.filter((entry) => !entry.dir).length;
  return (
    <div className="tiru-archive" data-tiru-view="ArchiveView">
      <div className="tiru-archive__tree" role="tree">
        <div className="tiru-archive__heading">
          📦 {files} {t('archiveFiles')}
        </div>
        {rows.map(({ node, depth }) => {
          const open = node.dir && !collapsed.has(node.path);
          return (
            <div
              key={node.path}
              role="treeitem"
              aria-expanded={node.dir ? open : undefined}
              aria-selected={!node.dir ? selected?.path === node.path : undefined}
              className={selected?.path === node.path ? 'tiru-archive__row tiru-archive__row--selected' : 'tiru-archive__row'}
              style={{ paddingLeft: 10 + 14 * depth }}
              title={node.dir ? undefined : node.path}
              onClick={() => (node.dir ? toggle(node.path) : choose(node))}
            >
              {node.dir ? (
                <>
                  <span className="tiru-archive__toggle">{open ? '▾' : '▸'}</span>📁 <span className="tiru-archive__name">{node.name}</span>
                </>
              ) : (
                <>
                  📄 <span className="tiru-archive__name">{node.name}</span>
                  <span className="tiru-archive__size tiru-muted">{formatSize(node.size)}</span>
                </>
              )}
            </div>
          );
        })}
      </div>
      <div className="tiru-archive__preview">
        {selected && preview ? (
          <>
            <div className="tiru-archive__title">{selected.name}</div>
            <MemberPreview preview={preview} name={selected.path} zoom={zoom} t={t} />
          </>
        ) : (
          <div className="tiru-archive__hint tiru-muted">{t('archiveSelectHint')}</div>
        )}
      </div>
    </div>
  );
}

function MemberPreview({ preview, name, zoom, t }: { preview: Preview; name: string; zoom: number; t: Lookup }) {
  switch (preview.status) {
    case 'loading':
      return <div className="tiru-archive__hint tiru-muted">…</div>;
    case 'image':
      return (
        <div className="tiru-archive__picture">
          <img src={preview.url} alt={name} style={{ zoom }} />
        </div>
      );
    case 'text':
      return (
        <div className="tiru-archive__text" style={{ zoom }}>
          <CodeView value={preview.text} filename={name} editable={false} />
        </div>
      );
    case 'binary':
      return (
        <div className="tiru-archive__hint tiru-muted">
          <div className="tiru-archive__binary-icon">🗄️</div>
          <div>{t('archiveBinaryHint')}</div>
          <div>{formatSize(preview.size)}</div>
        </div>
      );
    case 'error':
      return (
        <div className="tiru-archive__hint" role="alert">
          {preview.message}
        </div>
      );
  }
}
