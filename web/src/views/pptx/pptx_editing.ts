import { DebugLog } from '../../debug/debug_log';
import type { OfficeCommit } from '../view_contract';
import { writeSlideEdits, type PptxTextEdit } from './pptx_text_edits';

// The PowerPoint view's edits between saves: the text nodes as they were when editing
// started, the package they apply to, and a commit waiting for the save to confirm it.

interface TextRecord {
  node: Text;
  orig: string;
  slideIdx: number;
}

type Snapshot = TextRecord[];

export const SLIDE_BOX = '.pptx-preview-slide-wrapper';
const LEFT_OUT = '[data-pptx-reflection-layer], [data-reading-copy-ignore]';
// NodeFilter.SHOW_TEXT
const TEXTS = 0x4;

// Every non-blank text outside reflections and ignored boxes, with the drawn slide it is on;
// -1 for all when the drawn boxes do not match the slide names.
export function takeSnapshot(host: Element, slideCount: number): Snapshot {
  const boxes = Array.from(host.querySelectorAll(SLIDE_BOX));
  const known = boxes.length > 0 && boxes.length === slideCount;
  const records: Snapshot = [];
  const walker = host.ownerDocument.createTreeWalker(host, TEXTS);
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    if (node.data.trim() === '' || node.parentElement?.closest(LEFT_OUT)) continue;
    const box = node.parentElement?.closest(SLIDE_BOX);
    records.push({ node, orig: node.data, slideIdx: known && box ? boxes.indexOf(box) : -1 });
  }
  return records;
}

export class PptxEditSession {
  private snapshot: Snapshot | null = null;
  private pending: { bytes: Uint8Array; snapshot: Snapshot } | null = null;

  // `slideNames`: the drawn slides' member names, in the drawn order.
  constructor(
    private base: Uint8Array,
    private readonly host: Element,
    private readonly slideNames: string[],
  ) {}

  startEditing(): void {
    if (!this.snapshot) this.snapshot = takeSnapshot(this.host, this.slideNames.length);
  }

  commitEdits(rebaseline: boolean): OfficeCommit | null {
    if (!this.snapshot) return null;
    const edited = this.snapshot.filter(({ node, orig }) => node.isConnected && node.data !== orig);
    if (edited.length === 0) return null;
    const edits = edited.map(({ node, orig, slideIdx }): PptxTextEdit => ({ orig, text: node.data, slideIdx }));
    const outcome = writeSlideEdits(this.base, this.slideNames, edits);
    // A text that found no place keeps its old original: it stays edited and is tried again.
    const failed = outcome.failed.map((edit) => edited[edits.indexOf(edit)]!);
    const retried = new Set(failed.map(({ node }) => node));
    const snapshot = [...takeSnapshot(this.host, this.slideNames.length).filter(({ node }) => !retried.has(node)), ...failed];
    const baseBytes = this.base.slice();
    if (rebaseline) this.adopt(outcome.bytes, snapshot);
    else this.pending = { bytes: outcome.bytes, snapshot };
    DebugLog('pptx edits written:', { applied: outcome.applied, failed: outcome.failed.length, members: outcome.changed });
    return { bytes: outcome.bytes, baseBytes, applied: outcome.applied, failed: outcome.failed.length };
  }

  // Only the very buffer of the pending commit becomes the new base.
  acceptSavedBytes(bytes: Uint8Array): boolean {
    if (!this.pending || this.pending.bytes !== bytes) return false;
    this.adopt(bytes, this.pending.snapshot);
    return true;
  }

  private adopt(bytes: Uint8Array, snapshot: Snapshot): void {
    this.base = bytes;
    this.snapshot = snapshot;
    this.pending = null;
  }
}
