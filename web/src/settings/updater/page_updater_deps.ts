import { closeResource, openExternal, systemProxies, updaterCheck, updaterDownload, updaterInstall, type DownloadEvent } from '../../bridge/commands';
import { Channel } from '../../bridge/channel';
import { nativeIpc } from '../../bridge/native_transport';
import { processControl } from '../../bridge/plugins';
import { DebugLog } from '../../debug/debug_log';
import type { CloseAnswer } from '../../documents/document_controller';
import { WEBSITE_URL, type UpdaterDeps } from './updater_flow';

// The updater over the program's bridge. The restart waits for the window's close answer
// (drafts flushed, unsaved changes asked about); a cancel keeps the program running.
export const pageUpdaterDeps = (closeAnswer: () => Promise<CloseAnswer>): UpdaterDeps => ({
  inApp: () => nativeIpc() !== undefined,
  check: updaterCheck,
  download: async (rid, onEvent) => {
    const channel = new Channel<DownloadEvent>(onEvent);
    try {
      return await updaterDownload(rid, channel);
    } finally {
      channel.close();
    }
  },
  install: updaterInstall,
  release: closeResource,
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
