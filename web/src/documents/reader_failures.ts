import type { I18nKey } from '../i18n/dictionary';
import { keyedFailureText } from '../i18n/translate';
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

// The failures of the workbook reader and writer and of the Office package guard and reader,
// which reach both the views and the save road.
export const READER_FAILURES: readonly I18nKey[] = [
  SHEET_TOO_LARGE,
  SHEET_TIMED_OUT,
  SHEET_WORKER_FAILED,
  WORKBOOK_READ_TIMED_OUT,
  WORKBOOK_TOO_LARGE,
  WORKBOOK_READ_FAILED,
  EMPTY_WORKBOOK,
  TOO_MANY_ENTRIES,
  EXPANDS_TOO_FAR,
  NOT_A_PACKAGE,
];

export const readerFailureText = keyedFailureText(READER_FAILURES);
