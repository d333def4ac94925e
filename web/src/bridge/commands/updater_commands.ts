import type { Channel } from '../channel';
import { invoke } from '../invoke';

// An update the feed offers; `rid` names it in later calls until it is closed.
export interface UpdateHandle {
  rid: number;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  rawJson: Record<string, unknown>;
}

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

// The program's updater (main window only): the feed is fetched and packages verified natively.
export const updaterCheck = (options: { proxy?: string; timeout?: number }) =>
  invoke<UpdateHandle | null>('plugin:updater|check', { proxy: options.proxy, timeout: options.timeout });
// Answers the number of the downloaded, verified package.
export const updaterDownload = (rid: number, onEvent: Channel<DownloadEvent>) =>
  invoke<number>('plugin:updater|download', { rid, onEvent: onEvent.id });
export const updaterInstall = (rid: number, bytesRid: number) => invoke<null>('plugin:updater|install', { rid, bytesRid });
export const updaterDownloadAndInstall = (rid: number, onEvent: Channel<DownloadEvent>) =>
  invoke<null>('plugin:updater|download_and_install', { rid, onEvent: onEvent.id });
export const closeResource = (rid: number) => invoke<null>('plugin:resources|close', { rid });
