// View settings per path, for the most recently used paths, kept for the page's life.

export interface ViewState {
  scrollRatio: number;
  zoom: number;
  htmlEditing: boolean;
  htmlSourceMode: boolean;
  officeEditing: boolean;
  reactSourceMode: boolean;
  slideIndex: number;
}

export const VIEW_STATE_PATHS = 60;

const DEFAULTS: ViewState = {
  scrollRatio: 0,
  zoom: 1,
  htmlEditing: false,
  htmlSourceMode: false,
  officeEditing: false,
  reactSourceMode: false,
  slideIndex: -1,
};

export class ViewStateMemory {
  // Insertion order is recency: the most recently used path is last.
  private readonly entries = new Map<string, ViewState>();

  constructor(private readonly limit = VIEW_STATE_PATHS) {}

  // A copy of the path's settings (or the defaults); the path becomes the most recently used.
  read(path: string): ViewState {
    const entry = this.entries.get(path) ?? DEFAULTS;
    this.touch(path, entry);
    return { ...entry };
  }

  write(path: string, fields: Partial<ViewState>): void {
    this.touch(path, { ...(this.entries.get(path) ?? DEFAULTS), ...fields });
  }

  // A renamed or moved file keeps its settings.
  move(from: string, to: string): void {
    const entry = this.entries.get(from);
    if (!entry) return;
    this.entries.delete(from);
    this.touch(to, entry);
  }

  private touch(path: string, entry: ViewState): void {
    this.entries.delete(path);
    this.entries.set(path, entry);
    for (const oldest of this.entries.keys()) {
      if (this.entries.size <= this.limit) break;
      this.entries.delete(oldest);
    }
  }
}
