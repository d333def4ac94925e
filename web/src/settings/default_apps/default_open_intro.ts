import type { DefaultOpenStatus } from '../../bridge/commands/records';
import { readText, writeText, type KeyValueStorage } from '../../storage/local_store';
import { StorageKeys } from '../../storage/storage_keys';
import { allOn } from './default_open_rules';

export const INTRO_FIRST_MS = 1_500;
export const INTRO_STEP_MS = 2_000;
export const INTRO_RETRIES = 30;

export interface IntroDeps {
  storage: KeyValueStorage | null;
  status(): Promise<DefaultOpenStatus>;
  // Another dialog or the splash screen is up.
  busy(): boolean;
  // Opens the dialog for the introduction unless a request is already showing.
  open(): void;
}

// Offers the dialog once, shortly after the first start, when nothing else is on screen.
// Answers a function that stops the offer.
export function startIntroduction(deps: IntroDeps): () => void {
  let stopped = readText(StorageKeys.defaultOpenIntro, deps.storage) === '1';
  let timer: ReturnType<typeof setTimeout> | undefined;
  const markShown = () => writeText(StorageKeys.defaultOpenIntro, '1', deps.storage);

  const attempt = async (retriesLeft: number) => {
    const status = await deps.status().catch(() => null);
    if (stopped || !status || status.mode === 'none') return;
    if (allOn(status)) {
      markShown();
      return;
    }
    if (deps.busy()) {
      if (retriesLeft > 0) timer = setTimeout(() => void attempt(retriesLeft - 1), INTRO_STEP_MS);
      return;
    }
    markShown();
    deps.open();
  };

  if (!stopped) timer = setTimeout(() => void attempt(INTRO_RETRIES), INTRO_FIRST_MS);
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}
