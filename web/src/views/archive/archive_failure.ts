import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { ARCHIVE_TOO_LARGE, MEMBER_MISSING, MEMBER_TOO_LARGE } from '../../workers/archive/archive_limits';
import { ENCRYPTED } from '../../workers/archive/zip_members';

const MISSING_PREFIX = `${MEMBER_MISSING}:`;

// The reader's failure as the interface shows it: its own keys translated, other texts as they are.
export function archiveFailureText(message: string, t: Lookup): string {
  if (message === ENCRYPTED) return t('archiveEncrypted');
  if (message === ARCHIVE_TOO_LARGE) return t('archiveTooLarge');
  if (message === MEMBER_TOO_LARGE) return t('archiveMemberTooLarge');
  if (message.startsWith(MISSING_PREFIX)) return fillPlaceholder(t('archiveMemberMissing'), 'path', message.slice(MISSING_PREFIX.length));
  return message;
}
