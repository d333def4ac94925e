import { openExternal, systemProxies } from '../../bridge/commands';
import { Channel } from '../../bridge/channel';
import { nativeIpc } from '../../bridge/native_transport';
import { processControl, resources, updater, type DownloadEvent } from '../../bridge/plugins';
import { DebugLog } from '../../debug/debug_log';
import type { CloseAnswer } from '../../documents/document_controller';
import { WEBSITE_URL, type UpdaterDeps } from './updater_flow';

// The updater over the program's bridge. The restart waits for the window's close answer
// (drafts flushed, unsaved changes asked about); a cancel keeps the program running.
export const pageUpdaterDeps = (closeAnswer: () => Promise<CloseAnswer>): UpdaterDeps => ({
  inApp: () => nativeIpc() !== undefined,
  check: (options) => updater.check(options),
  download: async (rid, onEvent) => {
    const channel = new Channel<DownloadEvent>(onEvent);
    try {
      return await updater.download(rid, channel);
    } finally {
      channel.close();
    }
  },
  install: (rid, bytesRid) => updater.install(rid, bytesRid),
  release: (rid) => resources.close(rid),
  restart: async () => {
    if ((await closeAnswer()) === 'cancel') return false;
    await processControl.restart();
    return true;
  },
  systemProxies,
  sleep: (ms) => new Promise((done) => setTimeout(done, ms)),
  now: Date.now,
  log: DebugLog,
});

export const openUpdateWebsite = () => void openExternal(WEBSITE_URL).catch((error: unknown) => DebugLog('[UPD] 打不开官网：', error));
