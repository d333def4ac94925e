import { expect, test } from 'vitest';
import { translate } from '../../../src/i18n/translate';
import { archiveFailureText } from '../../../src/views/archive/archive_failure';
import { ARCHIVE_TOO_LARGE, MEMBER_MISSING, MEMBER_TOO_LARGE } from '../../../src/workers/archive/archive_limits';
import { ENCRYPTED } from '../../../src/workers/archive/zip_members';

test.each([
  { message: ENCRYPTED, en: "This archive is password-protected; Tiru can't open it yet" },
  { message: ARCHIVE_TOO_LARGE, en: 'The archive, or what it unpacks to, is larger than 1 GB and is not previewed' },
  { message: MEMBER_TOO_LARGE, en: 'This file unpacks to more than 64 MB and is not previewed' },
  { message: `${MEMBER_MISSING}:docs/a {b}.txt`, en: 'Not found in the archive: docs/a {b}.txt', zh: '包内找不到：docs/a {b}.txt' },
  { message: 'Corrupted zip: missing 12 bytes', en: 'Corrupted zip: missing 12 bytes' },
])('the reader\'s failure "$message" in the interface language', ({ message, en, zh }) => {
  expect(archiveFailureText(message, translate('en'))).toBe(en);
  if (zh) expect(archiveFailureText(message, translate('zh'))).toBe(zh);
});
