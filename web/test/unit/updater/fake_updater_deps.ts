import type { DownloadEvent, UpdateHandle } from '../../../src/bridge/commands';
import type { UpdaterDeps } from '../../../src/settings/updater/updater_flow';

export const handle = (version: string, rid = 1): UpdateHandle => ({ rid, version, currentVersion: '0.9.26', date: null, body: null, rawJson: {} });

export type CheckAnswer = UpdateHandle | null | Error;
export type DownloadScript = (onEvent: (event: DownloadEvent) => void) => number | Error;

// Scripted native answers; every call and wait is recorded.
export function fakeDeps(script: { checks?: CheckAnswer[]; proxies?: () => Promise<unknown>; downloads?: DownloadScript[]; install?: Error; restart?: boolean } = {}) {
  const checks = [...(script.checks ?? [])];
  const downloads = [...(script.downloads ?? [])];
  const record = {
    checkOptions: [] as Array<{ proxy?: string; timeout?: number }>,
    downloadCalls: 0,
    installs: 0,
    restarts: 0,
    released: [] as number[],
    waits: [] as number[],
    logs: [] as string[],
  };
  const deps: UpdaterDeps = {
    inApp: () => true,
    check: async (options) => {
      record.checkOptions.push(options);
      const answer = checks.shift();
      if (answer instanceof Error) throw answer;
      return answer ?? null;
    },
    download: async (_rid, onEvent) => {
      record.downloadCalls++;
      await Promise.resolve();
      const answer = downloads.shift()!(onEvent);
      if (answer instanceof Error) throw answer;
      return answer;
    },
    install: async () => {
      record.installs++;
      if (script.install) throw script.install;
    },
    release: async (rid) => record.released.push(rid),
    restart: async () => {
      record.restarts++;
      return script.restart ?? true;
    },
    systemProxies: script.proxies ?? (async () => []),
    sleep: async (ms) => {
      record.waits.push(ms);
    },
    now: () => 0,
    log: (...values) => record.logs.push(values.join(' ')),
  };
  return { deps, record };
}

export const succeeds =
  (rid = 7, total: number | null = 200, chunks = [100, 100]): DownloadScript =>
  (onEvent) => {
    onEvent({ event: 'Started', data: { contentLength: total } });
    for (const chunkLength of chunks) onEvent({ event: 'Progress', data: { chunkLength } });
    onEvent({ event: 'Finished' });
    return rid;
  };
export const fails = (message: string): DownloadScript => () => new Error(message);
