import { reduceDocument, type DocumentEvent } from './document_transitions';
import { initialShellState, type ShellState } from './shell_state';

// The document area's state, changed only by named events. Components subscribe to the
// state; effects listen to the events, told after the state has changed.
export class DocumentStore {
  private readonly listeners = new Set<() => void>();
  private readonly effects = new Set<(event: DocumentEvent) => void>();

  constructor(private state: ShellState = initialShellState()) {}

  get = (): ShellState => this.state;

  dispatch(event: DocumentEvent): void {
    const next = reduceDocument(this.state, event);
    if (next !== this.state) {
      this.state = next;
      for (const listener of [...this.listeners]) listener();
    }
    // Told even when nothing shown changed: a signalled edit still counts.
    for (const effect of [...this.effects]) effect(event);
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  onEvent(effect: (event: DocumentEvent) => void): () => void {
    this.effects.add(effect);
    return () => void this.effects.delete(effect);
  }
}
