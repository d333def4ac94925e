export interface PendingOpenDeps {
  take(): Promise<string[]>;
  log(...values: unknown[]): void;
  hurrySplash(): void;
  addRecent(paths: string[]): void;
  open(path: string): Promise<void>;
}

// Files handed over by the system: the last one opens, the others join the recent list.
export async function drainPendingOpens(deps: PendingOpenDeps): Promise<void> {
  const paths = await deps.take().catch(() => []);
  deps.log('open-pending drained:', JSON.stringify(paths));
  if (paths.length === 0) return;
  deps.hurrySplash();
  if (paths.length > 1) deps.addRecent(paths.slice(0, -1));
  await deps.open(paths[paths.length - 1]!);
}
