export type ShortcutAction = 'save' | 'new' | 'open' | 'save-as' | 'toggle-edit' | 'zoom-in' | 'zoom-out' | 'zoom-reset';

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

// Save and zoom always; the file keys only when no native menu carries them.
export function shortcutOf(press: KeyPress, nativeChrome: boolean): ShortcutAction | null {
  if (!press.ctrlKey && !press.metaKey) return null;
  const key = press.key.toLowerCase();
  if (key === 's' && !press.shiftKey) return 'save';
  if (key === '=' || key === '+') return 'zoom-in';
  if (key === '-') return 'zoom-out';
  if (key === '0') return 'zoom-reset';
  if (nativeChrome || !press.ctrlKey || press.altKey) return null;
  if (key === 's') return 'save-as';
  if (press.shiftKey) return null;
  if (key === 'n') return 'new';
  if (key === 'o') return 'open';
  if (key === 'e') return 'toggle-edit';
  return null;
}
