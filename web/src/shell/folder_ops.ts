// Folder operations an agent writes to "folder-ops.json", applied to a working copy of the sidebar's
// folders, sort orders and pins. Every op answers on its own; a failing op does not stop the next.
import { SORT_MODES, type FolderSortMap, type SortMode } from './folder_sort';
import { newFolderId, type SidebarFolder } from './sidebar_folders';

export const FOLDER_OPS_FILE = 'folder-ops.json';
export const FOLDER_OPS_DONE_FILE = 'folder-ops-done.json';
export const EMPTY_FOLDER_OPS = '{"version":1,"ops":[]}';

export type FolderOp = { id?: unknown } & (
  | { op: 'create' | 'delete'; name: string }
  | { op: 'rename'; from: string; to: string }
  | { op: 'move'; paths: string[]; to: string | null }
  | { op: 'sort'; by: string; name: string }
  | { op: 'pin'; paths: string[]; on: boolean }
);

export interface FolderOpResult {
  id?: unknown;
  op: string;
  ok: boolean;
  detail: string;
}

export interface SidebarOrganisation {
  folders: SidebarFolder[];
  folderSort: FolderSortMap;
  pinned: string[];
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every(isText);

function validOp(value: unknown): value is FolderOp {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const op = value as Record<string, unknown>;
  switch (op.op) {
    case 'create':
    case 'delete':
      return isText(op.name);
    case 'rename':
      return isText(op.from) && isText(op.to);
    case 'move':
      return isTextList(op.paths) && (op.to === null || isText(op.to));
    case 'sort':
      return isText(op.by) && isText(op.name);
    case 'pin':
      return isTextList(op.paths) && typeof op.on === 'boolean';
  }
  return false;
}

// The valid ops of the file; invalid JSON or no `ops` array gives none.
export function parseFolderOps(text: string): FolderOp[] {
  try {
    const value: unknown = JSON.parse(text);
    const ops = (value as { ops?: unknown } | null)?.ops;
    return Array.isArray(ops) ? ops.filter(validOp) : [];
  } catch {
    return [];
  }
}

const virtualNamed = (folders: readonly SidebarFolder[], name: string) => folders.find((folder) => !folder.linkedPath && folder.name === name);
const linkedNamed = (folders: readonly SidebarFolder[], name: string) => folders.find((folder) => folder.linkedPath && folder.name === name);
const listed = (paths: readonly string[]) => paths.join(', ');
const NOT_LISTED = '这些文件不在 Tiru 的列表里（先打开或拖进来）→ ';

export interface FolderOpsRun {
  organisation: SidebarOrganisation;
  results: FolderOpResult[];
}

// `known` are the recent list's paths and every path a folder holds.
export function applyFolderOps(ops: readonly FolderOp[], start: SidebarOrganisation, known: ReadonlySet<string>, makeId: () => string = () => newFolderId()): FolderOpsRun {
  let { folders, folderSort, pinned } = start;
  const results: FolderOpResult[] = [];

  const createVirtual = (name: string): SidebarFolder => {
    const folder: SidebarFolder = { id: makeId(), name, paths: [] };
    folders = [...folders, folder];
    return folder;
  };

  const apply = (op: FolderOp): [boolean, string] => {
    switch (op.op) {
      case 'create': {
        const name = op.name.trim();
        if (name === '') return [false, '文件夹名不能为空'];
        if (virtualNamed(folders, name)) return [true, `「${name}」已存在，没有重复创建`];
        createVirtual(name);
        return [true, `已新建文件夹「${name}」`];
      }
      case 'move': {
        let target: SidebarFolder | null = null;
        if (op.to !== null) {
          const name = op.to.trim();
          if (name === '') return [false, '目标文件夹名不能为空'];
          const linked = linkedNamed(folders, name);
          target = virtualNamed(folders, name) ?? null;
          if (!target && linked) {
            return [false, `「${name}」是链接文件夹，内容直接来自磁盘目录 ${linked.linkedPath}，塞不进东西。要么把文件拷进那个目录，要么换一个文件夹名。`];
          }
          target ??= createVirtual(name);
        }
        const moved = [...new Set(op.paths.filter((path) => known.has(path)))];
        const skipped = op.paths.filter((path) => !known.has(path));
        if (moved.length === 0) return [false, `一个都没移动：${NOT_LISTED}${listed(op.paths)}`];
        const leaving = new Set(moved);
        const targetId = target?.id ?? null;
        folders = folders.map((folder) => {
          const paths = folder.paths.filter((path) => !leaving.has(path));
          return { ...folder, paths: folder.id === targetId ? [...paths, ...moved] : paths };
        });
        const where = target ? `「${target.name}」` : '顶层';
        const rest = skipped.length > 0 ? `；${skipped.length} 个不在 Tiru 列表里，跳过：${listed(skipped)}` : '';
        return [true, `已把 ${moved.length} 个文件移到${where}${rest}`];
      }
      case 'rename': {
        const to = op.to.trim();
        if (to === '') return [false, '新名字不能为空'];
        const folder = virtualNamed(folders, op.from);
        if (!folder) {
          return [false, linkedNamed(folders, op.from) ? `「${op.from}」是链接文件夹，名字跟着磁盘目录走，改不了——要改请在 Tiru 里操作` : `找不到文件夹「${op.from}」`];
        }
        folders = folders.map((entry) => (entry === folder ? { ...entry, name: to } : entry));
        return [true, `「${op.from}」改名为「${to}」`];
      }
      case 'delete': {
        const folder = virtualNamed(folders, op.name);
        if (!folder) {
          return [
            false,
            linkedNamed(folders, op.name)
              ? `「${op.name}」是链接文件夹（绑着磁盘目录），移除它请在 Tiru 里右键操作——这里不碰，免得误删用户挂上来的目录`
              : `找不到文件夹「${op.name}」`,
          ];
        }
        folders = folders.filter((entry) => entry !== folder);
        return [true, `已解散文件夹「${op.name}」（里面的文件回到顶层，磁盘文件没动）`];
      }
      case 'sort': {
        if (!SORT_MODES.includes(op.by as SortMode)) return [false, `不认识的排序方式「${op.by}」。可选：${SORT_MODES.join(' / ')}`];
        const folder = virtualNamed(folders, op.name) ?? linkedNamed(folders, op.name);
        if (!folder) return [false, `找不到文件夹「${op.name}」`];
        folderSort = { ...folderSort, [folder.id]: op.by as SortMode };
        return [true, `「${op.name}」改成按「${op.by}」排`];
      }
      case 'pin': {
        const hits = [...new Set(op.paths.filter((path) => known.has(path)))];
        const unknown = op.paths.filter((path) => !known.has(path));
        if (hits.length === 0) return [false, `${NOT_LISTED}${listed(op.paths)}`];
        pinned = op.on ? [...pinned, ...hits.filter((path) => !pinned.includes(path))] : pinned.filter((path) => !hits.includes(path));
        const rest = unknown.length > 0 ? `；${unknown.length} 个不在列表里，跳过` : '';
        return [true, `${op.on ? '已置顶' : '已取消置顶'} ${hits.length} 个文件${rest}`];
      }
    }
  };

  for (const op of ops) {
    const [ok, detail] = apply(op);
    results.push({ ...(op.id !== undefined ? { id: op.id } : {}), op: op.op, ok, detail });
  }
  return { organisation: { folders, folderSort, pinned }, results };
}

export function folderOpsDoneText(results: readonly FolderOpResult[], now: Date): string {
  return JSON.stringify({ version: 1, at: now.toISOString(), results }, null, 2);
}
