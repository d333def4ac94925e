import { Store } from '../documents/store';

export const OPERATING_SIGN_MS = 2_000;

// What the user's agent is doing to the main window: the sign shown for a moment after each of its
// actions, and a conversion it asked for.
export class AgentActivity {
  readonly state = new Store<{ operating: boolean; converting: boolean }>({ operating: false, converting: false });
  private timer: ReturnType<typeof setTimeout> | null = null;

  acted(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.state.update({ operating: true });
    this.timer = setTimeout(() => {
      this.timer = null;
      this.state.update({ operating: false });
    }, OPERATING_SIGN_MS);
  }

  async converting<T>(work: () => Promise<T>): Promise<T> {
    this.state.update({ converting: true });
    try {
      return await work();
    } finally {
      this.state.update({ converting: false });
    }
  }
}
