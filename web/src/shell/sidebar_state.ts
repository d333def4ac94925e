import type { RecentEntry } from './recent_list';
import type { SidebarFolder } from './sidebar_folders';

// The sidebar's open flag and the stores it shows.
export interface SidebarState {
  open: boolean;
  recent: RecentEntry[];
  folders: SidebarFolder[];
}
