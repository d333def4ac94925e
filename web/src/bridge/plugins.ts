import type { Channel } from './channel';
import { invoke } from './invoke';

const pluginCall = <T = null>(plugin: string, command: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:${plugin}|${command}`, args);

// The application's identity, from its configuration.
export const appInfo = {
  name: () => pluginCall<string>('app', 'name'),
  version: () => pluginCall<string>('app', 'version'),
  identifier: () => pluginCall<string>('app', 'identifier'),
};

// The system's opener: web and mail addresses, and showing a file in its folder.
export const opener = {
  openUrl: (url: string) => pluginCall('opener', 'open_url', { url }),
  revealItemInDir: (path: string) => pluginCall('opener', 'reveal_item_in_dir', { path }),
};

export const clipboard = {
  readText: () => pluginCall<string>('clipboard-manager', 'read_text'),
};

export const processControl = {
  restart: () => pluginCall('process', 'restart'),
};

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

// The program's updater: the feed is fetched and packages verified natively.
export const updater = {
  check: (options: { proxy?: string; timeout?: number } = {}) => pluginCall<UpdateHandle | null>('updater', 'check', options),
  // Answers the id of the downloaded (verified) package.
  download: (rid: number, onEvent: Channel<DownloadEvent>) => pluginCall<number>('updater', 'download', { rid, onEvent: onEvent.id }),
  install: (rid: number, bytesRid: number) => pluginCall('updater', 'install', { rid, bytesRid }),
};

export const resources = {
  close: (rid: number) => pluginCall('resources', 'close', { rid }),
};

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface MessageOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  buttons?: 'ok' | 'ok_cancel' | 'yes_no';
}

// The system's dialogs: chosen paths (null when cancelled) and the user's answer.
export const dialog = {
  open: (options: OpenDialogOptions = {}) => pluginCall<string | string[] | null>('dialog', 'open', { options }),
  save: (options: SaveDialogOptions = {}) => pluginCall<string | null>('dialog', 'save', { options }),
  message: (message: string, options: MessageOptions = {}) =>
    pluginCall<boolean>('dialog', 'message', { message, ...options }),
};
