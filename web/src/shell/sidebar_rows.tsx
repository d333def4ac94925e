import { fileKind, type FileKind } from '../documents/file_kind';
import { parentFolderName } from '../documents/paths';
import type { Lookup } from '../i18n/translate';
import type { DragSource } from './sidebar_drag';
import { InlineRename } from './sidebar_menus';

const KIND_ICONS: Partial<Record<FileKind, string>> = {
  markdown: '¶',
  html: '◇',
  pdf: '▤',
  docx: 'W',
  pptx: 'P',
  sheet: '▦',
  image: '▨',
  video: '▶',
  audio: '♪',
  archive: '▣',
  text: '‹›',
  react: '⚛',
};

export function KindIcon({ kind }: { kind: FileKind }) {
  return (
    <span className="tiru-kind-icon" data-kind={kind} aria-hidden="true">
      {KIND_ICONS[kind] ?? '▫'}
    </span>
  );
}

export interface FileRowProps {
  path: string;
  name: string;
  source: DragSource;
  active: boolean;
  selected: boolean;
  dragged: boolean;
  disambiguate: boolean;
  // Recent rows show the rename hint and the remove button.
  recent: boolean;
  indent?: number;
  // A file of a linked folder: opened without joining the recent list.
  linked: boolean;
  renaming: { error: string | null } | null;
  t: Lookup;
  onPress(event: React.PointerEvent): void;
  onClick(event: React.MouseEvent): void;
  onDoubleClick(): void;
  onContextMenu(event: React.MouseEvent): void;
  onRename(name: string): void;
  onRenameCancel(): void;
  onRenameTyping(): void;
  onRemove?(): void;
}

export function FileRow(props: FileRowProps) {
  const { path, name, t, renaming } = props;
  const folder = parentFolderName(path);
  const tip = [name, props.disambiguate && folder ? folder : null, props.recent ? t('renameHint') : null].filter(Boolean).join(' — ');
  const className = [
    'tiru-file-row',
    props.active ? 'tiru-file-row--active' : '',
    props.selected ? 'tiru-file-row--selected' : '',
    props.dragged ? 'tiru-file-row--dragged' : '',
  ].join(' ');
  return (
    <div
      className={className}
      style={props.indent ? { paddingLeft: 8 + props.indent * 12 } : undefined}
      data-tiru-nav-row=""
      data-path={path}
      {...(props.linked ? { 'data-tiru-linked': '' } : {})}
      {...(props.recent && props.source === 'recent' ? { 'data-tiru-drop': 'recent-row' } : {})}
      title={tip}
      aria-current={props.active ? 'true' : undefined}
      onPointerDown={props.onPress}
      onClick={renaming ? undefined : props.onClick}
      onDoubleClick={props.onDoubleClick}
      onContextMenu={props.onContextMenu}
    >
      <KindIcon kind={fileKind(path)} />
      {renaming ? (
        <InlineRename initial={name} error={renaming.error} onCommit={props.onRename} onCancel={props.onRenameCancel} onTyping={props.onRenameTyping} />
      ) : (
        <span className="tiru-file-name">{name}</span>
      )}
      {props.disambiguate && folder && !renaming && (
        <span className="tiru-file-folder" data-tiru-path-disambiguation="">
          {folder}
        </span>
      )}
      {props.onRemove && !renaming && (
        <button
          type="button"
          className="tiru-row-button"
          title={t('removeFromRecent')}
          aria-label={t('removeFromRecent')}
          onClick={(event) => {
            event.stopPropagation();
            props.onRemove!();
          }}
        >
          ✕
        </button>
      )}
    </div>
  );
}
