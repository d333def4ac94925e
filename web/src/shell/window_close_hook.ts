import type { CloseRequestedEvent } from '../bridge/window';
import type { CloseAnswer } from '../documents/document_controller';

export interface WindowCloseDeps {
  onCloseRequested(handler: (event: CloseRequestedEvent) => Promise<void>): Promise<() => void>;
  destroy(): Promise<unknown>;
  close(): Promise<unknown>;
  closeAnswer(): Promise<CloseAnswer>;
  decisionPending(): boolean;
  // The usage-statistics session's end; the close waits for it at most QUIT_REPORT_WAIT_MS.
  quitReport(): Promise<void>;
  log(...values: unknown[]): void;
}

export const QUIT_REPORT_WAIT_MS = 800;

// Holds every close of the main window until the page has answered it. A second request
// while the first waits is held only while the decision is on screen.
export function installWindowCloseHook(deps: WindowCloseDeps): () => void {
  let closing = false;
  let unlisten: (() => void) | null = null;
  let removed = false;

  const onCloseRequested = async (event: CloseRequestedEvent) => {
    if (closing) {
      if (deps.decisionPending()) event.preventDefault();
      return;
    }
    closing = true;
    event.preventDefault();
    const answer = await deps.closeAnswer().catch(() => 'cancel' as const);
    if (answer === 'cancel') {
      closing = false;
      return;
    }
    let waited: ReturnType<typeof setTimeout> | undefined;
    const report = deps.quitReport().catch((error: unknown) => deps.log('[telemetry] quit 上报失败（不影响关窗）:', error));
    await Promise.race([report, new Promise((done) => (waited = setTimeout(done, QUIT_REPORT_WAIT_MS)))]);
    clearTimeout(waited);
    try {
      await deps.destroy();
    } catch (error) {
      deps.log('[telemetry] destroy 失败，解绑后回退 close():', error);
      unlisten?.();
      unlisten = null;
      await deps.close().catch(() => undefined);
    }
  };

  deps.onCloseRequested(onCloseRequested).then(
    (remove) => {
      if (removed) remove();
      else unlisten = remove;
    },
    (error: unknown) => deps.log('[telemetry] 挂不上窗口关闭事件（不影响兜底补报）:', error),
  );
  return () => {
    removed = true;
    unlisten?.();
    unlisten = null;
  };
}
