// Publishes the merged Markdown of an editing session: the first serialisation is the
// baseline, every later one is merged into the file text.
import { mergeEdited } from './merge_edited.ts';
import type { RewriteRisk } from './rewrite_risks.ts';

export interface RewriteInfo {
  changedBlocks: number;
  rewrittenRisks: RewriteRisk[];
}

export interface Publication {
  publish: boolean;
  markdown: string;
}

export class RoundTripSession {
  private baseline: string | null = null;
  private pending: string | null = null;
  private lastPublished: string;
  // The editor text that the last published Markdown answers to.
  private lastSerialisation: string | null = null;
  private info: RewriteInfo = { changedBlocks: 0, rewrittenRisks: [] };

  constructor(private fileText: string) {
    this.lastPublished = fileText;
  }

  markReady(serialisation: string): Publication {
    this.baseline ??= serialisation;
    this.lastSerialisation ??= serialisation;
    const pending = this.pending;
    this.pending = null;
    return pending === null ? { publish: false, markdown: this.fileText } : this.next(pending);
  }

  next(serialisation: string): Publication {
    if (this.baseline === null) {
      this.pending = serialisation;
      return { publish: false, markdown: this.fileText };
    }
    return this.offer(this.textFor(serialisation));
  }

  // The editor's text `serialisation` is written exactly as `markdown`. Later edits merge
  // into that text, so its exact bytes survive the next unrelated change.
  registerExact(serialisation: string, markdown: string): Publication {
    this.fileText = markdown;
    this.baseline = serialisation;
    this.pending = null;
    this.lastSerialisation = serialisation;
    this.info = { changedBlocks: 0, rewrittenRisks: [] };
    return this.offer(markdown);
  }

  // The Markdown last handed out and the editor text it answers to (null before ready).
  published(): { markdown: string; serialisation: string | null } {
    return { markdown: this.lastPublished, serialisation: this.lastSerialisation };
  }

  rewriteInfo(): RewriteInfo {
    return this.info;
  }

  private textFor(serialisation: string): string {
    this.lastSerialisation = serialisation;
    if (serialisation === this.baseline) {
      this.info = { changedBlocks: 0, rewrittenRisks: [] };
      return this.fileText;
    }
    const merged = mergeEdited(this.fileText, this.baseline!, serialisation);
    this.info = { changedBlocks: merged.changedBlocks, rewrittenRisks: merged.rewrittenRisks };
    return merged.markdown;
  }

  private offer(markdown: string): Publication {
    const publish = markdown !== this.lastPublished;
    this.lastPublished = markdown;
    return { publish, markdown };
  }
}
