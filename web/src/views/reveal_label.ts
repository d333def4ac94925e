import type { DocumentPlatform } from '../documents/platform';
import type { I18nKey } from '../i18n/dictionary';

// The context menu's reveal item names the platform's file manager.
export const revealLabelKey = (platform: DocumentPlatform): I18nKey =>
  platform === 'windows' ? 'ctxRevealWin' : platform === 'linux' ? 'ctxRevealLinux' : 'ctxReveal';
