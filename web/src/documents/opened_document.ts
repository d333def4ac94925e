import type { DocumentRevision } from './document_session';
import type { FileKind } from './file_kind';

export type TextEncoding = 'UTF-8' | 'UTF-16LE' | 'UTF-16BE' | 'GB18030' | 'binary';

// The main window's single open document; none while the home screen shows.
export interface OpenedDocument {
  path: string;
  kind: FileKind;
  // The text shown, for the text kinds; empty for every other kind.
  content: string;
  revision: DocumentRevision;
  // Text kinds only.
  encoding?: TextEncoding;
}

// Kinds whose text the page reads, shows and edits itself.
export const TEXT_VIEW_KINDS: ReadonlySet<FileKind> = new Set(['markdown', 'text', 'react']);

// Text that is not UTF-8 cannot be written back in place.
export function isReadOnlyText(document: OpenedDocument | null): boolean {
  return document?.encoding !== undefined && document.encoding !== 'UTF-8';
}
