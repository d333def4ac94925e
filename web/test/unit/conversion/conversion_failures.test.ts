import { describe, expect, test } from 'vitest';
import { conversionFailureText } from '../../../src/conversion/conversion_failures';
import { translate } from '../../../src/i18n/translate';
import { EXPANDS_TOO_FAR, NOT_A_PACKAGE, TOO_MANY_ENTRIES } from '../../../src/workers/office_zip_guard';
import { WORKBOOK_READ_FAILED, WORKBOOK_READ_TIMED_OUT, WORKBOOK_TOO_LARGE, SHEET_TIMED_OUT } from '../../../src/workers/sheet/sheet_worker';

describe('failure texts from the workers', () => {
  test.each([
    [WORKBOOK_READ_TIMED_OUT, 'workbook read timed out (the file may be damaged or too complex)', '读取表格超时，已停止（文件可能已损坏或过于复杂）'],
    [WORKBOOK_TOO_LARGE, 'workbook is too large to open', '表格太大，无法打开'],
    [WORKBOOK_READ_FAILED, 'workbook could not be read', '无法读取表格'],
    [SHEET_TIMED_OUT, 'The spreadsheet conversion took too long and was stopped (the file may be damaged or too complex)', '表格转换超时，已停止（文件可能已损坏或过于复杂）'],
    [TOO_MANY_ENTRIES, 'Office package has too many entries', 'Office 文件包内的条目过多'],
    [EXPANDS_TOO_FAR, 'Office package expands beyond the safe limit', 'Office 文件包解压后超出安全上限'],
    [NOT_A_PACKAGE, 'Office package is damaged or not a ZIP archive', 'Office 文件包已损坏或不是 ZIP 压缩包'],
  ])('the key %s becomes the sentence of the interface language', (key, english, chinese) => {
    expect(conversionFailureText(key, translate('en'))).toBe(english);
    expect(conversionFailureText(key, translate('zh'))).toBe(chinese);
  });

  test.each(['Office read failed: 404', 'Unsupported file 12', 'toString'])('any other text (%s) is shown as it is', (text) => {
    expect(conversionFailureText(text, translate('zh'))).toBe(text);
  });
});
