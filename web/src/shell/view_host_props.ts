import type { ViewExport } from '../conversion/save_as_producers';
import type { DocumentPlatform } from '../documents/platform';
import type { PackageEditor, WorkbookEditor } from '../documents/office_edits';
import type { RenderedHtml } from '../documents/rendered_html';
import type { ShellState } from '../documents/shell_state';
import type { ViewStateMemory } from '../documents/view_state';
import type { UiLanguage } from '../i18n/translate';

// What views report back to the shell.
export interface ViewHostActions {
  editorChanged(text: string): void;
  // A large text's editor changed; `read` gives its text when it is asked for.
  editorEdited(read: () => string): void;
  htmlSourceChanged(text: string): void;
  viewDirty(): void;
  viewClean(): void;
  // The rendered HTML view: its handle while mounted, its reading position, its links to the web.
  htmlViewMounted(handle: RenderedHtml | null): void;
  // The Word, PowerPoint or sheet view's edits, while it is mounted.
  officeViewMounted(handle: PackageEditor | WorkbookEditor | null): void;
  // A view that writes its own document (the CAD view), while it is mounted.
  exportViewMounted(handle: ViewExport | null): void;
  // The view's own save-as button: the shell's save as, the result left closed.
  saveAsFromView(extension: string): void;
  readingPosition(path: string): { slide: number; ratio: number };
  keepReadingPosition(path: string, position: { slide: number | null; ratio: number | null }): void;
  openExternalLink(href: string): void;
  // A link inside a document to a file on this machine: opened like any other file.
  openLocalFile(path: string): void;
  zoomBy(delta: number): void;
  zoomReset(): void;
  zoomTo(zoom: number, path: string): void;
  componentFailed(): void;
  // The view's rendered output shows the revision of `generation` of `path`, or failed to render it.
  viewReady(path: string, generation: number): void;
  viewReadyError(path: string, message: string): void;
  // A click or the first typed characters on the home screen.
  startNewDocument(text?: string): void;
}

// What the shell hands the document area's view host.
export interface ViewHostProps {
  state: ShellState;
  language: UiLanguage;
  // While the splash is up a new document does not take the focus.
  splashUp: boolean;
  needsWindowsDecoder(path: string): boolean;
  // Per-path view settings; views keep their scroll place there.
  viewState: ViewStateMemory;
  platform: DocumentPlatform;
  actions: ViewHostActions;
}
