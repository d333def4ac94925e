// The rendered HTML view's edits, as the save road and source mode take them.
export interface RenderedHtml {
  // The document with the user's edits; the file's own text while nothing was edited; null before loading.
  getHtml(): string | null;
  // The file now holds `content`.
  saved(content: string): void;
}

// Holds the mounted view's handle; empty while no rendered HTML view is shown.
export class RenderedHtmlSlot {
  current: RenderedHtml | null = null;
}
