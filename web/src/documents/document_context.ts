import type { FileMeta } from '../bridge/commands/records';
import type { Lookup } from '../i18n/translate';
import type { HostFacts, DocumentPlatform } from './platform';
import type { DocumentStore } from './document_store';
import type { SaveRoad } from './save';
import type { TextReaderDeps } from './text_reader';
import type { ViewStateMemory } from './view_state';
import type { RenderedHtmlSlot } from './rendered_html';
import type { FileKind } from './file_kind';
import type { OpenRoute } from './open_document';

// The native reads that opening a document needs.
export interface DocumentFiles extends TextReaderDeps {
  pdfSourceFingerprint(path: string): Promise<string>;
  binarySourceFingerprint(path: string): Promise<string>;
  statFiles(paths: string[]): Promise<FileMeta[]>;
}

// The recent list as opening sees it.
export interface RecentRecorder {
  paths(): readonly string[];
  // Puts the path first unless the same document is listed already.
  recordOpened(path: string): void;
}

// What opening reports to the usage statistics (sent only when the user switched them on).
export interface OpenReports {
  opened(kind: FileKind, via: OpenRoute | undefined): void;
  // `binary`: the file turned out not to be text.
  openFailed(kind: FileKind, path: string, error: unknown, binary: boolean): void;
}

// Everything the document operations work with, passed in so they run without a page.
export interface DocumentContext {
  store: DocumentStore;
  saveRoad: SaveRoad;
  files: DocumentFiles;
  recent: RecentRecorder;
  viewState: ViewStateMemory;
  // The rendered HTML view's edits, which source mode starts from.
  renderedHtml: RenderedHtmlSlot;
  platform: DocumentPlatform;
  host: HostFacts;
  log: (...values: unknown[]) => void;
  // Texts in the interface language.
  t: Lookup;
  reports?: OpenReports;
}

