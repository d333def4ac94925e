// The canvas view on screen that captures and describes itself (at most one at a time).
export interface ActiveViewer {
  path: string;
  // A PNG data URI of what the viewer shows.
  capture(): Promise<string>;
  // A plain description of the view for agent control.
  inspect(): unknown;
  act(action: { action: string; [field: string]: unknown }): Promise<unknown>;
}

let active: ActiveViewer | null = null;

// Returns the unregister, which clears the slot only while this same entry holds it.
export function registerActiveViewer(entry: ActiveViewer): () => void {
  active = entry;
  return () => {
    if (active === entry) active = null;
  };
}

// The registered viewer, when no path is asked or it shows that path.
export function activeViewer(path?: string): ActiveViewer | null {
  if (!active) return null;
  return path === undefined || active.path === path ? active : null;
}
