// Views report that their rendered output shows a revision (or failed to render it); the open-request inbox
// listens.
export interface ReadinessListener {
  ready(path: string, generation: number): void;
  failed(path: string, message: string): void;
}

export class ViewReadiness {
  private readonly listeners = new Set<ReadinessListener>();

  subscribe(listener: ReadinessListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  ready(path: string, generation: number): void {
    for (const listener of this.listeners) listener.ready(path, generation);
  }

  failed(path: string, message: string): void {
    for (const listener of this.listeners) listener.failed(path, message);
  }
}
