// The converters', the workbook reader's and the Office package guard's failures travel as
// dictionary keys (a worker can only hand back text) and become sentences in the interface
// language where they are shown.
import type { I18nKey } from '../i18n/dictionary';
import type { Lookup } from '../i18n/translate';
import { EXPANDS_TOO_FAR, NOT_A_PACKAGE, TOO_MANY_ENTRIES } from '../workers/office_zip_guard';
import { EMPTY_WORKBOOK } from '../workers/sheet/hardened_workbook';
import {
  SHEET_TIMED_OUT,
  SHEET_TOO_LARGE,
  SHEET_WORKER_FAILED,
  WORKBOOK_READ_FAILED,
  WORKBOOK_READ_TIMED_OUT,
  WORKBOOK_TOO_LARGE,
} from '../workers/sheet/sheet_worker';
import { DECODE_FAILED, ENCODE_FAILED, NO_CANVAS, READ_FAILED } from './image_convert';

const FAILURE_KEYS: ReadonlySet<string> = new Set<I18nKey>([
  SHEET_TOO_LARGE,
  SHEET_TIMED_OUT,
  SHEET_WORKER_FAILED,
  WORKBOOK_READ_TIMED_OUT,
  WORKBOOK_TOO_LARGE,
  WORKBOOK_READ_FAILED,
  EMPTY_WORKBOOK,
  DECODE_FAILED,
  NO_CANVAS,
  ENCODE_FAILED,
  READ_FAILED,
  TOO_MANY_ENTRIES,
  EXPANDS_TOO_FAR,
  NOT_A_PACKAGE,
]);

// Any other text (a library's, the system's) is shown as it is.
export function conversionFailureText(text: string, t: Lookup): string {
  return FAILURE_KEYS.has(text) ? t(text as I18nKey) : text;
}
