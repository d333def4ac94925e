// The sheet view's edits and saves: which cell edits are pending, which bytes the file is
// based on, and how the workbook is written for an in-place save or a copy.
import { WorkbookWriteRefusal } from '../../documents/office_edits';
import { patchWorkbookPackage, type CellEdit, type PackagePatch } from './sheet_package_patch';
import { xlsWriteLoss } from './xls_write_safety';

export type BookType = 'xlsx' | 'xlsm' | 'xls';

export const bookTypeOf = (ext: string): BookType => {
  const type = ext.toLowerCase().replace(/^\./, '');
  return type === 'xls' || type === 'xlsm' ? type : 'xlsx';
};

export interface SheetEditSessionOptions {
  original: Uint8Array | null;
  readOriginal(): Promise<Uint8Array>;
  // The path's last extension.
  sourceExtension: string;
  // The in-memory workbook written in full.
  writeWorkbook(type: BookType): Promise<Uint8Array>;
  // The view runs the patch in a worker; by default it runs here.
  patchPackage?(base: Uint8Array, edits: CellEdit[]): Promise<PackagePatch>;
  // The text shown when an in-place save would be lossy.
  refusalText(reason: string): string;
  log(...parts: unknown[]): void;
}

interface PendingSave {
  bytes: Uint8Array;
  edits: Map<string, CellEdit>;
  source: string;
}

const editKey = (sheetName: string, address: string) => `${sheetName}\u0000${address}`;

export class SheetEditSession {
  private base: Uint8Array | null;
  private readonly edits = new Map<string, CellEdit>();
  private pending: PendingSave | null = null;
  private readonly source: string;

  constructor(private readonly options: SheetEditSessionOptions) {
    this.base = options.original;
    this.source = options.sourceExtension.toLowerCase().replace(/^\./, '');
  }

  // A later edit of the same cell replaces the earlier one.
  record(edit: CellEdit): void {
    this.edits.set(editKey(edit.sheetName, edit.address), edit);
  }

  get editCount(): number {
    return this.edits.size;
  }

  getOriginalBytes(): Uint8Array | null {
    return this.base ? this.base.slice() : null;
  }

  private async baseBytes(): Promise<Uint8Array> {
    return this.base ?? (this.base = await this.options.readOriginal());
  }

  async getXlsxBytes(ext: string, rebaseline = true, allowLossyWrite = false): Promise<Uint8Array> {
    const type = bookTypeOf(ext);
    const inPlace = type === this.source;
    const edits = [...this.edits.values()];
    const bytes = inPlace ? await this.inPlaceBytes(type, edits, allowLossyWrite) : await this.options.writeWorkbook(type);
    if (inPlace) {
      this.pending = { bytes, edits: new Map(this.edits), source: this.source };
      if (rebaseline) this.adopt(this.pending);
    }
    return bytes;
  }

  private async inPlaceBytes(type: BookType, edits: CellEdit[], allowLossyWrite: boolean): Promise<Uint8Array> {
    const base = await this.baseBytes();
    if (edits.length === 0) return base.slice();
    if (type !== 'xls') {
      const patch = await (this.options.patchPackage ?? (async (bytes, list) => patchWorkbookPackage(bytes, list)))(base, edits);
      if (patch.ok) {
        this.options.log('xlsx package patch:', { applied: patch.applied });
        return patch.bytes;
      }
      this.options.log('xlsx package patch fell back:', patch.reason);
      if (!allowLossyWrite) throw new WorkbookWriteRefusal(this.options.refusalText(patch.reason));
    } else if (!allowLossyWrite) {
      const loss = xlsWriteLoss(base);
      if (loss) throw new WorkbookWriteRefusal(this.options.refusalText(loss));
    }
    return this.options.writeWorkbook(type);
  }

  acceptSavedBytes(bytes: Uint8Array): boolean {
    const pending = this.pending;
    if (!pending || pending.bytes !== bytes || pending.source !== this.source) return false;
    this.adopt(pending);
    return true;
  }

  private adopt(pending: PendingSave): void {
    this.base = pending.bytes;
    this.pending = null;
    for (const [key, edit] of pending.edits) if (this.edits.get(key) === edit) this.edits.delete(key);
  }
}
