import type { DocumentStore } from './document_store';
import type { ShellState } from './shell_state';

// How long typing must pause before the editor's text is handed over by itself.
export const TEXT_SETTLE_MS = 250;

const revisionKey = (state: ShellState) => `${state.document?.path ?? ''}@${state.document?.revision.generation ?? 0}`;

// Edits of a large text whose copy is taken only when needed: the editor signals each edit at
// once and leaves a way to read its text; the text is taken when typing pauses and whenever
// a draft flush or a save asks for it.
export class PendingEditorText {
  private pending: { read: () => string; key: string } | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly store: DocumentStore) {}

  signal(read: () => string): void {
    this.pending = { read, key: revisionKey(this.store.get()) };
    this.store.dispatch({ type: 'edit-signalled' });
    this.cancelTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.settle();
    }, TEXT_SETTLE_MS);
  }

  // Hands the editor's text to the state now; an editor of an earlier revision is dropped.
  settle(): void {
    const pending = this.pending;
    this.pending = null;
    this.cancelTimer();
    if (!pending || !this.store.get().textPending || pending.key !== revisionKey(this.store.get())) return;
    this.store.dispatch({ type: 'edited', text: pending.read() });
  }

  dispose(): void {
    this.cancelTimer();
    this.pending = null;
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
