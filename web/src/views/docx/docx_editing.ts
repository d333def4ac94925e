import { DebugLog } from '../../debug/debug_log';
import { openOfficePackage } from '../office/office_package_members';
import type { OfficeCommit } from '../view_contract';
import { compareWithSnapshot, takeSnapshot, type EditSnapshot } from './docx_edit_snapshot';
import { applyTextEdits, type DocxTextEdit } from './docx_text_edits';

// The Word view's edits between saves: the snapshot taken when editing started, the base
// package they apply to, and a commit waiting for the save to confirm it.

export interface EditBase {
  // Null for a large package, whose bytes are read only when needed.
  original: Uint8Array | null;
  readOriginal(): Promise<Uint8Array>;
}

const MEMBER_GROUPS = [/^word\/document\.xml$/, /^word\/header\d+\.xml$/, /^word\/footer\d+\.xml$/, /^word\/(footnotes|endnotes)\.xml$/];

// Document, headers, footers, then the notes; by name within each group.
export function editableMembers(names: string[]): string[] {
  return MEMBER_GROUPS.flatMap((group) => names.filter((name) => group.test(name)).sort());
}

// The package with the edits written into its text members, or, when any edit failed, no
// package and the number that failed.
export function writeTextEdits(
  base: Uint8Array,
  edits: DocxTextEdit[],
): { bytes: Uint8Array; applied: number; changed: string[] } | { bytes: null; failed: number } {
  const pkg = openOfficePackage(base);
  const members = new Map(editableMembers(pkg.names).map((name) => [name, pkg.readText(name)]));
  const outcome = applyTextEdits(members, edits);
  if (outcome.failed > 0) return { bytes: null, failed: outcome.failed };
  const changed = new Map([...outcome.members].filter(([name, text]) => members.get(name) !== text));
  return { bytes: pkg.withMembers(changed), applied: outcome.applied, changed: [...changed.keys()] };
}

export class DocxEditSession {
  private snapshot: EditSnapshot | null = null;
  private pending: { bytes: Uint8Array; snapshot: EditSnapshot } | null = null;

  constructor(private base: EditBase) {}

  startEditing(container: Element): void {
    if (!this.snapshot) this.snapshot = takeSnapshot(container);
  }

  async commitEdits(container: Element | null, rebaseline: boolean): Promise<OfficeCommit | null> {
    if (!this.snapshot || !container) return null;
    const comparison = compareWithSnapshot(container, this.snapshot);
    if (!comparison.structural && comparison.edits.length === 0) return null;
    const base = this.base.original ?? (await this.base.readOriginal());
    if (comparison.structural) {
      DebugLog('docx edit rejected: DOM structure changed');
      return { bytes: base.slice(), baseBytes: base.slice(), applied: 0, failed: 1 };
    }
    const outcome = writeTextEdits(base, comparison.edits);
    if (!outcome.bytes) return { bytes: base.slice(), baseBytes: base.slice(), applied: 0, failed: outcome.failed };
    const { bytes } = outcome;
    const snapshot = takeSnapshot(container);
    if (rebaseline) {
      this.base = { original: bytes, readOriginal: async () => bytes };
      this.snapshot = snapshot;
      this.pending = null;
    } else {
      this.pending = { bytes, snapshot };
    }
    DebugLog('docx edits written:', { applied: outcome.applied, members: outcome.changed });
    return { bytes, baseBytes: base.slice(), applied: outcome.applied, failed: 0 };
  }

  // Only the very buffer of the pending commit becomes the new base.
  acceptSavedBytes(bytes: Uint8Array): boolean {
    if (!this.pending || this.pending.bytes !== bytes) return false;
    const saved = bytes;
    this.base = { original: saved, readOriginal: async () => saved };
    this.snapshot = this.pending.snapshot;
    this.pending = null;
    return true;
  }
}
