import type { DeepScan } from '../bridge/commands/records';
import { fileKind } from '../documents/file_kind';
import type { SidebarFolder } from './sidebar_folders';

export interface ListedFile {
  path: string;
  name: string;
  mtime: number;
  ctime: number;
}

export interface LinkedListing {
  files: ListedFile[];
  truncated: boolean;
}

// Folder id -> its listing.
export type LinkedListings = Record<string, LinkedListing>;

export interface ListingDeps {
  listDirDeep(path: string): Promise<DeepScan>;
  isDirectory(path: string): Promise<boolean>;
}

export interface RefreshResult {
  listings: LinkedListings;
  // Linked folders that are gone from disk.
  vanished: string[];
}

const EMPTY: LinkedListing = { files: [], truncated: false };

// Listed, the files the page can show; a folder that cannot be listed shows empty while it
// exists and leaves the sidebar once it is gone.
async function listOne(path: string, deps: ListingDeps): Promise<LinkedListing | 'gone'> {
  try {
    const scan = await deps.listDirDeep(path);
    const files = scan.entries
      .filter((entry) => !entry.is_dir && fileKind(entry.path) !== 'unknown')
      .map(({ path: file, name, mtime, ctime }) => ({ path: file, name, mtime, ctime }));
    return { files, truncated: scan.truncated };
  } catch {
    const exists = await deps.isDirectory(path).catch(() => false);
    return exists ? EMPTY : 'gone';
  }
}

export async function refreshListings(folders: readonly SidebarFolder[], deps: ListingDeps): Promise<RefreshResult> {
  const listings: LinkedListings = {};
  const vanished: string[] = [];
  for (const folder of folders) {
    if (!folder.linkedPath) continue;
    const listing = await listOne(folder.linkedPath, deps);
    if (listing === 'gone') vanished.push(folder.id);
    else listings[folder.id] = listing;
  }
  return { listings, vanished };
}

// Listings of the folders linked now: the fresh one, else the previous one, else empty.
export function mergeListings(folders: readonly SidebarFolder[], fresh: LinkedListings, previous: LinkedListings): LinkedListings {
  const merged: LinkedListings = {};
  for (const folder of folders) if (folder.linkedPath) merged[folder.id] = fresh[folder.id] ?? previous[folder.id] ?? EMPTY;
  return merged;
}
