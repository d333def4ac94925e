// What every view is given and what it reports; views that edit expose handles.
import type { PackageEditor } from '../documents/office_edits';

export interface ViewProps {
  // The absolute path of the file.
  path: string;
  // The revision's generation (0 when none): asset addresses carry it.
  generation: number;
  // 1 is 100 %; views with page zoom get none (the host zooms their container).
  zoom?: number;
  // The rendered output shows this revision of the file.
  onReady?(): void;
  onReadyError?(message: string): void;
  // The first user change after mount or after a save baseline.
  onDirty?(): void;
  // The view shows what its file holds again (saved, or undone back to it).
  onClean?(): void;
  onZoomBy?(delta: number): void;
  onZoomReset?(): void;
}

export interface TextViewProps {
  value: string;
  onChange?(text: string): void;
  filename?: string;
  editable?: boolean;
}

export type { OfficeCommit } from '../documents/office_edits';

// Handles that the host calls while the view is mounted (it tests for them first).
export type OfficeViewHandle = PackageEditor;

export type { WorkbookEditor as SheetViewHandle } from '../documents/office_edits';

export interface HtmlViewHandle {
  getHtml(): string | null;
  undo(): void;
  redo(): void;
}

export interface MarkdownEditorHandle {
  replaceAllMarkdown(text: string): boolean;
}
