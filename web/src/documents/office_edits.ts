// What the save road needs of a mounted Office view: the Word and PowerPoint views commit
// their edits into a package, the sheet view writes its workbook.

export interface OfficeCommit {
  // The new package, and a copy of the package the edits were applied to.
  bytes: Uint8Array;
  baseBytes: Uint8Array;
  applied: number;
  failed: number;
}

export interface PackageEditor {
  // Null when there is nothing to save.
  commitEdits(rebaseline?: boolean): Promise<OfficeCommit | null>;
  // True only for the very buffer of the pending commit, which then becomes the base.
  acceptSavedBytes(bytes: Uint8Array): boolean;
}

export interface WorkbookEditor {
  // `allowLossyWrite` lets a copy (save-as, conversion) be written in full by the workbook writer
  // when the edits cannot be patched into the package; in place that is refused.
  getXlsxBytes(ext: string, rebaseline?: boolean, allowLossyWrite?: boolean): Promise<Uint8Array | null>;
  getOriginalBytes(): Uint8Array | null;
  acceptSavedBytes(bytes: Uint8Array): boolean;
}

// The workbook cannot be written without losing part of it; the message is shown as it stands.
export class WorkbookWriteRefusal extends Error {}

// Holds the mounted Office view's handle; empty while none is shown.
export class OfficeEditorSlot {
  current: PackageEditor | WorkbookEditor | null = null;
}

export const isPackageEditor = (editor: PackageEditor | WorkbookEditor | null): editor is PackageEditor =>
  editor !== null && 'commitEdits' in editor;

export const isWorkbookEditor = (editor: PackageEditor | WorkbookEditor | null): editor is WorkbookEditor =>
  editor !== null && 'getXlsxBytes' in editor;
