import { failureCode, parseCommandError, type CommandFailure, type CommandFailureReason } from '../bridge/command_error';
import type { I18nKey } from '../i18n/dictionary';
import { fillPlaceholders, type Lookup } from '../i18n/translate';
import { baseName } from './paths';

// Failures of reads and writes as sentences for people: what happened to which file and
// what they can do, in the interface language, with the code in brackets.

const OPEN: Record<CommandFailureReason, I18nKey> = {
  missing: 'openMissing',
  denied: 'openDenied',
  'read-only': 'openDenied',
  folder: 'openFolder',
  'not-regular': 'openNotRegular',
  'too-large': 'openTooLarge',
  'not-utf8': 'openNotText',
  'disk-full': 'openFailed',
  other: 'openFailed',
};

const SAVE: Record<CommandFailureReason, I18nKey | null> = {
  missing: 'saveMissing',
  denied: 'saveDenied',
  'read-only': 'saveReadOnly',
  folder: 'saveNotRegular',
  'not-regular': 'saveNotRegular',
  'too-large': 'saveNotWritten',
  'disk-full': 'saveDiskFull',
  'not-utf8': 'saveNotWritten',
  // A text of the page's own, or one the parser does not know, is shown as it is.
  other: null,
};

function sentence(t: Lookup, key: I18nKey, path: string, failure: CommandFailure): string {
  const reason = fillPlaceholders(t(key), { name: baseName(path) });
  // A failure the parser does not know keeps its own words, so that nothing is lost.
  const code = failureCode(failure) ?? (failure.reason === 'other' ? failure.text : null);
  return code === null ? reason : fillPlaceholders(t('failureWithCode'), { reason, code });
}

export function openFailureText(path: string, error: unknown, t: Lookup): string {
  const failure = parseCommandError(error);
  return sentence(t, OPEN[failure.reason], path, failure);
}

// Whether a save failure leaves saving a copy elsewhere as the way out.
export function copyHelps(error: unknown): boolean {
  const { reason } = parseCommandError(error);
  return reason === 'read-only' || reason === 'denied' || reason === 'missing' || reason === 'not-regular' || reason === 'folder';
}

export function saveFailureText(path: string, error: unknown, t: Lookup): string {
  const failure = parseCommandError(error);
  const key = SAVE[failure.reason] ?? (failureCode(failure) === null ? null : 'saveNotWritten');
  return key === null ? failure.text : sentence(t, key, path, failure);
}
