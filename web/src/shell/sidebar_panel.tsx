import { useCallback, useMemo, useRef, useState, type ReactNode } from 'react';
import './sidebar.css';
import { tagCounts, tagsOf, tagSuggestions, type TagIndexFile } from '../agent/tag_index';
import { fileKind, fileKindLabelKey, type FileKind } from '../documents/file_kind';
import { baseName, isWindowsPath } from '../documents/paths';
import { fillPlaceholders, type Lookup } from '../i18n/translate';
import { SORT_MODES, sortModeOf, type SortMode } from './folder_sort';
import { chooseKind, chooseTag, disambiguatedPaths, filteredFiles, kindCounts, knownFiles, matchesSearch, type FileFilter, type KnownFile } from './known_files';
import { linkedTree, type TreeFolder } from './linked_tree';
import { useRowDrag, type DragSource, type DropTarget } from './sidebar_drag';
import { useRowKeys } from './sidebar_keys';
import { InlineRename, MenuItem, MenuSeparator, PointerMenu, TagEditor, type PointerAnchor } from './sidebar_menus';
import { FileRow, KindIcon } from './sidebar_rows';
import type { SidebarFolder } from './sidebar_folders';
import type { SidebarState } from './sidebar_state';

export const SIDEBAR_WIDTH = { start: 208, min: 150, max: 440 } as const;

export interface SidebarActions {
  openRecent(path: string): void;
  openLinked(path: string): void;
  removeRecent(path: string): void;
  clearRecent(): void;
  // Answers the error text to show under the row, or null.
  rename(path: string, name: string): Promise<string | null>;
  createFolder(): string;
  renameFolder(id: string, name: string): void;
  deleteFolder(id: string): void;
  toggleFolder(id: string): void;
  putIntoFolder(path: string, id: string | null): void;
  reorder(path: string, before: string | null): void;
  moveInto(paths: string[], dir: string): void;
  setTags(paths: string[], tags: string[]): void;
  togglePin(path: string): void;
  setSort(folderId: string, mode: SortMode): void;
  reveal(path: string): void;
  copyPath(path: string): void;
}

export interface SidebarPanelProps {
  state: SidebarState;
  activePath: string | null;
  tags: TagIndexFile;
  t: Lookup;
  actions: SidebarActions;
  // The unsaved new documents, placed at the top.
  drafts?: ReactNode;
}

type Menu = { kind: 'file'; path: string; anchor: PointerAnchor } | { kind: 'folder'; id: string; anchor: PointerAnchor };

const SORT_KEYS = {
  'name-asc': 'sortNameAsc',
  'name-desc': 'sortNameDesc',
  'mtime-desc': 'sortMtimeDesc',
  'mtime-asc': 'sortMtimeAsc',
  'ctime-desc': 'sortCtimeDesc',
  'ctime-asc': 'sortCtimeAsc',
} as const;

const anchorOf = (event: React.MouseEvent): PointerAnchor => ({ x: event.clientX, y: event.clientY });

// The column at the left of the main window: unsaved new documents, filters and search,
// pinned files, folders and the recent list.
export function SidebarPanel({ state, activePath, tags, t, actions, drafts }: SidebarPanelProps) {
  const panel = useRef<HTMLElement>(null);
  const [width, setWidth] = useState<number>(SIDEBAR_WIDTH.start);
  const [filter, setFilter] = useState<FileFilter>({ kind: null, tag: null, search: '' });
  const [dropdown, setDropdown] = useState<'formats' | 'tags' | null>(null);
  const [selection, setSelection] = useState<{ paths: string[]; anchor: string | null }>({ paths: [], anchor: null });
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const [menu, setMenu] = useState<Menu | null>(null);
  const [tagEditor, setTagEditor] = useState<{ paths: string[]; anchor: PointerAnchor } | null>(null);
  const [renaming, setRenaming] = useState<{ key: string; error: string | null } | null>(null);
  const [renamingFolder, setRenamingFolder] = useState<string | null>(null);

  const { recent, folders, pinned, listings, folderSort } = state;
  const known = useMemo(() => knownFiles(recent, listings), [recent, listings]);
  const knownPaths = useMemo(() => new Set(known.map((file) => file.path)), [known]);
  const recentPaths = useMemo(() => new Set(recent.map((entry) => entry.path)), [recent]);
  const twins = useMemo(() => disambiguatedPaths(known), [known]);
  const kinds = useMemo(() => kindCounts(known), [known]);
  const tagList = useMemo(() => tagCounts(tags, [...knownPaths]), [tags, knownPaths]);
  const grouped = useMemo(() => new Set(folders.flatMap((folder) => (folder.linkedPath ? [] : folder.paths))), [folders]);
  const ungrouped = useMemo(() => recent.filter((entry) => !grouped.has(entry.path)), [recent, grouped]);
  const nameOf = (path: string) => known.find((file) => file.path === path)?.name ?? baseName(path);

  const open = useCallback(
    (path: string) => (recentPaths.has(path) ? actions.openRecent(path) : actions.openLinked(path)),
    [recentPaths, actions],
  );
  useRowKeys(panel, activePath, (row) => {
    const path = row.dataset.path;
    if (!path) return;
    if (row.dataset.tiruLinked !== undefined) actions.openLinked(path);
    else open(path);
  });

  const onDrop = (paths: string[], target: DropTarget) => {
    if (target.kind === 'linked') {
      const folder = folders.find((candidate) => candidate.id === target.folderId);
      if (folder?.linkedPath) actions.moveInto(paths, folder.linkedPath);
    } else if (target.kind === 'virtual') {
      const folder = folders.find((candidate) => candidate.id === target.folderId);
      for (const path of paths) if (!folder?.paths.includes(path)) actions.putIntoFolder(path, target.folderId);
    } else {
      for (const path of [...paths].reverse()) {
        actions.putIntoFolder(path, null);
        if (target.kind === 'recent-row' && path !== target.before) actions.reorder(path, target.before);
      }
    }
    if (paths.length > 1) setSelection({ paths: [], anchor: null });
  };
  const drag = useRowDrag(onDrop);
  const draggedSet = new Set(drag.dragged);

  const dragPaths = (path: string) => (selection.paths.length > 1 && selection.paths.includes(path) ? selection.paths : [path]);

  const clickRecent = (event: React.MouseEvent, path: string) => {
    if (drag.endedDrag.current) return;
    if (event.metaKey || event.ctrlKey) {
      const paths = selection.paths.includes(path) ? selection.paths.filter((p) => p !== path) : [...selection.paths, path];
      return setSelection({ paths, anchor: path });
    }
    if (event.shiftKey && selection.anchor) {
      const order = ungrouped.map((entry) => entry.path);
      const a = order.indexOf(selection.anchor);
      const b = order.indexOf(path);
      if (a >= 0 && b >= 0) return setSelection({ paths: order.slice(Math.min(a, b), Math.max(a, b) + 1), anchor: selection.anchor });
    }
    setSelection({ paths: [], anchor: path });
    actions.openRecent(path);
  };

  const commitRename = async (path: string, key: string, name: string) => {
    const error = await actions.rename(path, name);
    setRenaming(error === null ? null : { key, error });
  };

  const row = (file: { path: string; name: string }, section: string, source: DragSource, options: { recent?: boolean; indent?: number; linked?: boolean } = {}) => {
    const key = `${section}:${file.path}`;
    const isRecentRow = section === 'recent';
    return (
      <FileRow
        key={key}
        path={file.path}
        name={file.name}
        source={source}
        active={file.path === activePath}
        selected={isRecentRow && selection.paths.includes(file.path)}
        dragged={draggedSet.has(file.path)}
        disambiguate={twins.has(file.path)}
        recent={options.recent ?? false}
        indent={options.indent}
        renaming={renaming?.key === key ? renaming : null}
        t={t}
        onPress={(event) => drag.press(event, dragPaths(file.path), file.name, source)}
        onClick={(event) => {
          if (isRecentRow) return clickRecent(event, file.path);
          if (drag.endedDrag.current) return;
          if (options.linked) actions.openLinked(file.path);
          else open(file.path);
        }}
        onDoubleClick={() => setRenaming({ key, error: null })}
        onContextMenu={(event) => {
          event.preventDefault();
          setMenu({ kind: 'file', path: file.path, anchor: anchorOf(event) });
        }}
        onRename={(name) => void commitRename(file.path, key, name)}
        onRenameCancel={() => setRenaming(null)}
        onRenameTyping={() => setRenaming((current) => (current?.key === key && current.error ? { key, error: null } : current))}
        onRemove={isRecentRow ? () => actions.removeRecent(file.path) : undefined}
        linked={options.linked ?? false}
      />
    );
  };

  const fileList = (files: readonly KnownFile[], section: string) =>
    files.map((file) => row(file, section, 'restricted', { recent: file.source === 'recent' }));

  const filterActive = filter.kind !== null || filter.tag !== null;
  const search = filter.search.trim();

  const startNewFolder = (path?: string) => {
    const id = actions.createFolder();
    if (path) actions.putIntoFolder(path, id);
    setRenamingFolder(id);
  };

  const folderHeader = (folder: SidebarFolder, count: number) => (
    <div
      className="tiru-folder-header"
      data-tiru-drop={folder.linkedPath ? 'linked' : 'virtual'}
      data-folder-id={folder.id}
      title={folder.linkedPath ?? folder.name}
      onClick={() => renamingFolder !== folder.id && actions.toggleFolder(folder.id)}
      onDoubleClick={() => setRenamingFolder(folder.id)}
      onContextMenu={(event) => {
        event.preventDefault();
        setMenu({ kind: 'folder', id: folder.id, anchor: anchorOf(event) });
      }}
    >
      <span className="tiru-folder-caret" aria-hidden="true">
        {folder.collapsed ? '▸' : '▾'}
      </span>
      {renamingFolder === folder.id ? (
        <InlineRename
          initial={folder.name}
          onCommit={(name) => {
            actions.renameFolder(folder.id, name);
            setRenamingFolder(null);
          }}
          onCancel={() => setRenamingFolder(null)}
        />
      ) : (
        <span className="tiru-folder-name">{folder.name}</span>
      )}
      <span className="tiru-folder-count">{count}</span>
      <button
        type="button"
        className="tiru-row-button"
        title={folder.linkedPath ? t('unlinkFolder') : t('deleteFolderMenu')}
        aria-label={folder.linkedPath ? t('unlinkFolder') : t('deleteFolderMenu')}
        onClick={(event) => {
          event.stopPropagation();
          actions.deleteFolder(folder.id);
        }}
      >
        ✕
      </button>
    </div>
  );

  const tree = (node: TreeFolder, depth: number): ReactNode[] => [
    ...node.folders.map((child) => {
      const open = expanded.has(child.path);
      return (
        <div key={`dir:${child.path}`}>
          <div
            className="tiru-subfolder-row"
            style={{ paddingLeft: 8 + depth * 12 }}
            onClick={() =>
              setExpanded((current) => {
                const next = new Set(current);
                if (open) next.delete(child.path);
                else next.add(child.path);
                return next;
              })
            }
          >
            <span aria-hidden="true">{open ? '▾' : '▸'}</span> <span className="tiru-folder-name">{child.name}</span>
            <span className="tiru-folder-count">{child.count}</span>
          </div>
          {open && tree(child, depth + 1)}
        </div>
      );
    }),
    ...node.files.map((file) => row(file, 'linked', 'folder', { indent: depth, linked: true })),
  ];

  const folderBody = (folder: SidebarFolder): ReactNode => {
    if (folder.linkedPath) {
      const listing = listings[folder.id] ?? { files: [], truncated: false };
      return (
        <>
          {folderHeader(folder, listing.files.length)}
          {!folder.collapsed &&
            (listing.files.length === 0 ? (
              <div className="tiru-sidebar-empty">{t('linkedEmpty')}</div>
            ) : (
              <div data-tiru-linked-tree={folder.id}>
                {tree(linkedTree(folder.linkedPath, listing.files, sortModeOf(folderSort, folder.id)), 1)}
                {listing.truncated && <div className="tiru-sidebar-empty">{fillPlaceholders(t('linkedTruncated'), { n: listing.files.length })}</div>}
              </div>
            ))}
        </>
      );
    }
    const files = [...new Set(folder.paths)].flatMap((path) => recent.filter((entry) => entry.path === path).slice(0, 1));
    return (
      <>
        {folderHeader(folder, files.length)}
        {!folder.collapsed && (
          <div data-tiru-drop="virtual" data-folder-id={folder.id}>
            {files.map((entry) => row(entry, `folder-${folder.id}`, 'folder', { recent: true, indent: 1 }))}
          </div>
        )}
      </>
    );
  };

  const fileMenu = (path: string, anchor: PointerAnchor) => {
    const home = folders.find((folder) => !folder.linkedPath && folder.paths.includes(path)) ?? null;
    const many = selection.paths.length > 1 && selection.paths.includes(path);
    const close = (run: () => void) => () => {
      setMenu(null);
      run();
    };
    return (
      <PointerMenu anchor={anchor} label={nameOf(path)} onClose={() => setMenu(null)}>
        <MenuItem label={pinned.includes(path) ? t('unpinItem') : t('pinItem')} onSelect={close(() => actions.togglePin(path))} />
        <MenuItem
          label={many ? fillPlaceholders(t('tagItemN'), { n: selection.paths.length }) : t('tagItem')}
          onSelect={close(() => setTagEditor({ paths: many ? selection.paths : [path], anchor }))}
        />
        <MenuSeparator />
        {folders
          .filter((folder) => !folder.linkedPath && folder.id !== home?.id)
          .map((folder) => (
            <MenuItem key={folder.id} label={fillPlaceholders(t('moveToFolder'), { name: folder.name })} onSelect={close(() => actions.putIntoFolder(path, folder.id))} />
          ))}
        <MenuItem label={t('newFolder')} onSelect={close(() => startNewFolder(path))} />
        {home && <MenuItem label={t('removeFromFolder')} onSelect={close(() => actions.putIntoFolder(path, null))} />}
        <MenuSeparator />
        <MenuItem label={t('ctxRename')} onSelect={close(() => setRenaming({ key: `${recentPaths.has(path) && !grouped.has(path) ? 'recent' : home ? `folder-${home.id}` : 'linked'}:${path}`, error: null }))} />
        <MenuItem label={t('ctxCopyPath')} onSelect={close(() => actions.copyPath(path))} />
        <MenuItem label={isWindowsPath(path) ? t('ctxRevealWin') : t('ctxReveal')} onSelect={close(() => actions.reveal(path))} />
      </PointerMenu>
    );
  };

  const folderMenu = (id: string, anchor: PointerAnchor) => {
    const folder = folders.find((candidate) => candidate.id === id);
    if (!folder) return null;
    const current = sortModeOf(folderSort, id);
    const close = (run: () => void) => () => {
      setMenu(null);
      run();
    };
    return (
      <PointerMenu anchor={anchor} label={folder.name} onClose={() => setMenu(null)}>
        {folder.linkedPath && (
          <>
            <div className="tiru-menu-heading">{t('sortBy')}</div>
            {SORT_MODES.map((mode, i) => (
              <span key={mode}>
                {i > 0 && i % 2 === 0 && <MenuSeparator />}
                <MenuItem label={t(SORT_KEYS[mode])} checked={mode === current} onSelect={close(() => actions.setSort(id, mode))} />
              </span>
            ))}
            <MenuSeparator />
          </>
        )}
        <MenuItem label={t('renameFolderMenu')} onSelect={close(() => setRenamingFolder(id))} />
        <MenuItem label={t('deleteFolderMenu')} onSelect={close(() => actions.deleteFolder(id))} />
      </PointerMenu>
    );
  };

  const tagEditorPopup = () => {
    if (!tagEditor) return null;
    const one = tagEditor.paths.length === 1 ? tagEditor.paths[0]! : null;
    return (
      <TagEditor
        anchor={tagEditor.anchor}
        initial={one ? tagsOf(tags, one).join(' ') : ''}
        suggestions={one ? tagSuggestions(tags, { path: one, name: nameOf(one) }).slice(0, 6) : []}
        texts={{ placeholder: t('newTagPlaceholder'), label: t('addTag'), suggested: t('tagSuggested') }}
        onCommit={(list) => {
          actions.setTags(tagEditor.paths, list);
          setTagEditor(null);
          setSelection({ paths: [], anchor: null });
        }}
        onClose={() => setTagEditor(null)}
      />
    );
  };

  const startResize = (event: React.PointerEvent) => {
    event.preventDefault();
    const startX = event.clientX;
    const startWidth = width;
    const onMove = (move: PointerEvent) =>
      setWidth(Math.min(SIDEBAR_WIDTH.max, Math.max(SIDEBAR_WIDTH.min, startWidth + move.clientX - startX)));
    const onUp = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
  };

  const kindLabel = (kind: FileKind) => t(fileKindLabelKey(kind));
  const pinnedKnown = pinned.filter((path) => knownPaths.has(path));
  const anyUnpinned = recent.some((entry) => !pinned.includes(entry.path));

  return (
    <aside ref={panel} className="tiru-sidebar" style={{ width }} data-tiru-sidebar="">
      {drafts}
      {known.length > 0 && (
        <div className="tiru-sidebar-search">
          <input
            value={filter.search}
            placeholder={t('filterFiles')}
            aria-label={t('searchFiles')}
            onChange={(event) => setFilter({ ...filter, search: event.target.value })}
          />
          {kinds.length >= 2 && (
            <button type="button" className="tiru-row-button" title={t('sectionFormats')} aria-label={t('sectionFormats')} onClick={() => setDropdown('formats')}>
              ▤
            </button>
          )}
          {tags.tags.length > 0 && (
            <button type="button" className="tiru-row-button" title={t('sectionTags')} aria-label={t('sectionTags')} onClick={() => setDropdown('tags')}>
              #
            </button>
          )}
        </div>
      )}
      {dropdown && (
        <PointerMenu anchor={{ x: 8, y: (panel.current?.getBoundingClientRect().top ?? 0) + 40 }} label={dropdown === 'formats' ? t('sectionFormats') : t('sectionTags')} onClose={() => setDropdown(null)}>
          <MenuItem
            label={`${t('filterAll')} ${known.length}`}
            onSelect={() => {
              setFilter({ ...filter, kind: null, tag: null });
              setDropdown(null);
            }}
          />
          {dropdown === 'formats'
            ? kinds.map(({ kind, count }) => (
                <MenuItem
                  key={kind}
                  label={`${kindLabel(kind)} ${count}`}
                  checked={filter.kind === kind}
                  onSelect={() => {
                    setFilter(chooseKind(filter, kind));
                    setDropdown(null);
                  }}
                />
              ))
            : tagList.map(({ tag, count }) => (
                <MenuItem
                  key={tag}
                  label={`${tag} ${count}`}
                  checked={filter.tag === tag}
                  onSelect={() => {
                    setFilter(chooseTag(filter, tag));
                    setDropdown(null);
                  }}
                />
              ))}
        </PointerMenu>
      )}
      {filterActive && (
        <div className="tiru-filter-chips">
          <span className="tiru-chip">
            {filter.kind !== null ? fillPlaceholders(t('chipFormat'), { name: kindLabel(filter.kind) }) : fillPlaceholders(t('chipTag'), { name: filter.tag ?? '' })}
            <button type="button" aria-label="✕" onClick={() => setFilter({ ...filter, kind: null, tag: null })}>
              ✕
            </button>
          </span>
        </div>
      )}
      {filterActive ? (
        <section className="tiru-sidebar-section" data-tiru-section="filter">
          {filteredFiles(known, filter, tags).length === 0 ? (
            <div className="tiru-sidebar-empty">{t('filterNoMatch')}</div>
          ) : (
            fileList(filteredFiles(known, filter, tags), 'filter')
          )}
        </section>
      ) : (
        search !== '' && (
          <section className="tiru-sidebar-section" data-tiru-section="search">
            <h3>{t('sectionSearch')}</h3>
            {known.filter((file) => matchesSearch(file, search)).length === 0 ? (
              <div className="tiru-sidebar-empty">{t('noMatch')}</div>
            ) : (
              fileList(known.filter((file) => matchesSearch(file, search)), 'search')
            )}
          </section>
        )
      )}
      {pinnedKnown.length > 0 && (
        <section className="tiru-sidebar-section" data-tiru-section="pinned">
          <h3>{t('sectionPinned')}</h3>
          {pinnedKnown.map((path) => {
            const file = known.find((candidate) => candidate.path === path)!;
            return row(file, 'pinned', 'restricted', {
              recent: file.source === 'recent',
            });
          })}
        </section>
      )}
      {folders.length > 0 && (
        <section className="tiru-sidebar-section" data-tiru-section="folders">
          <h3>{t('sectionFiles')}</h3>
          {folders.map((folder) => (
            <div key={folder.id} className="tiru-folder" data-tiru-folder={folder.id}>
              {folderBody(folder)}
            </div>
          ))}
        </section>
      )}
      <section className="tiru-sidebar-section tiru-sidebar-recent" data-tiru-section="recent" data-tiru-drop="recent-zone">
        <h3>
          {t('recent')}
          {anyUnpinned && (
            <button type="button" className="tiru-row-button" title={t('clearRecent')} aria-label={t('clearRecent')} onClick={actions.clearRecent}>
              ✕
            </button>
          )}
        </h3>
        {recent.length === 0 ? <div className="tiru-sidebar-empty">{t('noFilesYet')}</div> : ungrouped.map((entry) => row(entry, 'recent', 'recent', { recent: true }))}
        {recent.length > 0 && (
          <button type="button" className="tiru-new-folder" onClick={() => startNewFolder()}>
            {t('newFolder')}
          </button>
        )}
      </section>
      {menu?.kind === 'file' && fileMenu(menu.path, menu.anchor)}
      {menu?.kind === 'folder' && folderMenu(menu.id, menu.anchor)}
      {tagEditorPopup()}
      {drag.ghost && (
        <div className="tiru-drag-ghost" style={{ left: drag.ghost.x + 12, top: drag.ghost.y + 8 }}>
          <KindIcon kind={fileKind(drag.ghost.name)} /> {drag.ghost.name}
          {drag.ghost.count > 1 && <span className="tiru-drag-count">{drag.ghost.count}</span>}
        </div>
      )}
      <div className="tiru-sidebar-handle" onPointerDown={startResize} />
    </aside>
  );
}
