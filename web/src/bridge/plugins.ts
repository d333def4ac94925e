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
