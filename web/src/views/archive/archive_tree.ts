import type { ArchiveEntry } from '../../workers/archive/archive_reader';

export interface TreeNode {
  name: string;
  path: string;
  dir: boolean;
  size: number;
  children: TreeNode[];
}

export interface TreeRow {
  node: TreeNode;
  depth: number;
}

const collator = new Intl.Collator();
const byKindThenName = (a: TreeNode, b: TreeNode) => (a.dir === b.dir ? collator.compare(a.name, b.name) : a.dir ? -1 : 1);

// Folder entries and every file's parent path make folders up to the root; files hang under theirs.
export function buildTree(entries: readonly ArchiveEntry[]): TreeNode {
  const root: TreeNode = { name: '', path: '', dir: true, size: 0, children: [] };
  const folders = new Map<string, TreeNode>([['', root]]);
  const folder = (path: string): TreeNode => {
    const known = folders.get(path);
    if (known) return known;
    const slash = path.lastIndexOf('/');
    const node: TreeNode = { name: path.slice(slash + 1), path, dir: true, size: 0, children: [] };
    folders.set(path, node);
    folder(slash < 0 ? '' : path.slice(0, slash)).children.push(node);
    return node;
  };
  for (const entry of entries) {
    if (entry.dir) {
      folder(entry.path);
      continue;
    }
    const slash = entry.path.lastIndexOf('/');
    folder(slash < 0 ? '' : entry.path.slice(0, slash)).children.push({ name: entry.name, path: entry.path, dir: false, size: entry.size, children: [] });
  }
  for (const node of folders.values()) node.children.sort(byKindThenName);
  return root;
}

// The rows shown, depth first, skipping what is under a collapsed folder.
export function visibleRows(root: TreeNode, collapsed: ReadonlySet<string>): TreeRow[] {
  const rows: TreeRow[] = [];
  const stack: TreeRow[] = root.children.map((node) => ({ node, depth: 0 })).reverse();
  while (stack.length > 0) {
    const row = stack.pop()!;
    rows.push(row);
    if (row.node.dir && !collapsed.has(row.node.path)) {
      for (let i = row.node.children.length - 1; i >= 0; i--) stack.push({ node: row.node.children[i]!, depth: row.depth + 1 });
    }
  }
  return rows;
}

// "" for 0; bytes below 1 KiB, one decimal of KiB below 1 MiB, else of MiB.
export function formatSize(bytes: number): string {
  if (bytes <= 0) return '';
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}
