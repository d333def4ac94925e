import type { DraftableState } from '../draftable_state';
import type { DraftFlushReason } from './save_road';
import type { DraftProtectionPhase } from './save_state';

export const DRAFT_DEBOUNCE_MS = 280;
export const DRAFT_MAX_INTERVAL_MS = 2_000;

export interface FlushDecisionInput {
  event: string | null;
  nowMs: number;
  pendingSinceMs: number;
  lastInputAtMs: number;
  debounceMs: number;
  maxIntervalMs: number;
}

export interface FlushDecision {
  shouldFlush: boolean;
  reason: 'lifecycle' | 'max-interval' | 'debounce' | 'none';
  dueInMs: number;
}

// When the edits in hand must become a draft: at once on a lifecycle event, else after a
// quiet spell, and never later than the upper bound after the first unprotected edit.
export function decideDraftFlush(input: FlushDecisionInput): FlushDecision {
  if (input.event !== null && input.event !== 'timer') return { shouldFlush: true, reason: 'lifecycle', dueInMs: 0 };
  const debounceLeft = Math.max(0, input.lastInputAtMs + input.debounceMs - input.nowMs);
  const maxLeft = Math.max(0, input.pendingSinceMs + input.maxIntervalMs - input.nowMs);
  if (maxLeft === 0) return { shouldFlush: true, reason: 'max-interval', dueInMs: 0 };
  if (debounceLeft === 0) return { shouldFlush: true, reason: 'debounce', dueInMs: 0 };
  return { shouldFlush: false, reason: 'none', dueInMs: Math.min(debounceLeft, maxLeft) };
}

// The wait after the n-th failed flush in a row: 400, 800, 1,600, 3,200, then 4,000 ms.
export function failureBackoffMs(failures: number): number {
  return Math.min(4_000, 400 * 2 ** Math.min(4, failures - 1));
}

export interface FlushLoopDeps {
  draftable(): DraftableState | null;
  flush(reason: DraftFlushReason): Promise<boolean>;
  setPhase(phase: DraftProtectionPhase): void;
  now(): number;
}

// Turns every edit into a protected draft: told of each change of the draftable state,
// it arms one timer, flushes when due and retries failures with a growing back-off.
export class DraftFlushLoop {
  private pending: { identity: string; since: number } | null = null;
  private lastInput = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private failures = 0;
  private generation = 0;

  constructor(private readonly deps: FlushLoopDeps) {}

  changed(): void {
    this.generation += 1;
    this.cancel();
    const draftable = this.deps.draftable();
    if (!draftable) {
      this.pending = null;
      this.deps.setPhase('idle');
      return;
    }
    const now = this.deps.now();
    if (this.pending?.identity !== draftable.identity) this.pending = { identity: draftable.identity, since: now };
    this.lastInput = now;
    this.deps.setPhase('pending');
    this.arm(this.decide(now).dueInMs);
  }

  dispose(): void {
    this.generation += 1;
    this.cancel();
  }

  private decide(now: number): FlushDecision {
    return decideDraftFlush({
      event: 'timer',
      nowMs: now,
      pendingSinceMs: this.pending!.since,
      lastInputAtMs: this.lastInput,
      debounceMs: DRAFT_DEBOUNCE_MS,
      maxIntervalMs: DRAFT_MAX_INTERVAL_MS,
    });
  }

  private cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  private arm(delay: number): void {
    const generation = this.generation;
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.tick(generation);
    }, delay);
  }

  private async tick(generation: number): Promise<void> {
    if (generation !== this.generation) return;
    const draftable = this.deps.draftable();
    if (!this.pending || !draftable || draftable.identity !== this.pending.identity) return;
    const decision = this.decide(this.deps.now());
    if (!decision.shouldFlush) return this.arm(decision.dueInMs);
    const { identity, revision } = draftable;
    // Edits from here on are unprotected afresh: the upper bound counts from the next one.
    this.pending = null;
    const ok = await this.deps.flush(decision.reason as DraftFlushReason);
    if (generation !== this.generation) return;
    const now = this.deps.draftable();
    if (!now || now.identity !== identity) return;
    if (ok) {
      this.failures = 0;
      if (now.revision === revision) return;
      this.pending = { identity, since: this.deps.now() };
      return this.arm(DRAFT_DEBOUNCE_MS);
    }
    this.failures += 1;
    this.pending = { identity, since: this.deps.now() };
    this.arm(failureBackoffMs(this.failures));
  }
}
