import type { SortMode } from './folder_sort';
import type { MoveNotice } from './file_moves';
import type { LinkedListings } from './linked_listing';
import type { RecentEntry } from './recent_list';
import type { SidebarFolder } from './sidebar_folders';

// The sidebar's open flag and the stores it shows.
export interface SidebarState {
  open: boolean;
  recent: RecentEntry[];
  folders: SidebarFolder[];
  pinned: string[];
  folderSort: Record<string, SortMode>;
  // Linked folder id -> the files listed below it.
  listings: LinkedListings;
  notice: MoveNotice | null;
}
