import { describe, expect, test } from 'vitest';
import { I18nDictionary, ListedTexts, type I18nKey } from '../../src/i18n/dictionary';
import { initialLanguage } from '../../src/i18n/language';
import { fillPlaceholder, fillPlaceholders, translate } from '../../src/i18n/translate';
import { memoryStorage, throwingStorage } from './storage_doubles';

describe('translate', () => {
  test.each([
    ['zh', 'saveAs', '另存为'],
    ['en', 'saveStateClean', 'No changes'],
    ['zh', 'saveStateClean', '无改动'],
    ['en', 'noSuchKey', 'noSuchKey'],
    ['zh', 'toString', 'toString'],
  ] as const)('%s %s', (language, key, text) => {
    // Unknown keys reach the lookup only from outside the compiler's sight.
    expect(translate(language)(key as I18nKey)).toBe(text);
  });

  test('without an English entry the Chinese text stands in', () => {
    expect(translate('en', { onlyChinese: ['只有中文'] })('onlyChinese' as I18nKey)).toBe('只有中文');
  });

  test('every text has its English entry, so the English interface never falls back', () => {
    expect(Object.entries(I18nDictionary).filter(([, texts]) => texts.length < 2).map(([key]) => key)).toEqual([]);
  });

  test('the compiler refuses a key the dictionary lacks', () => {
    const t = translate('en');
    // @ts-expect-error: not a key of the dictionary
    expect(t('noSuchKey')).toBe('noSuchKey');
  });

  test('the dictionary holds every key the interface uses', () => {
    expect(Object.keys(ListedTexts)).toHaveLength(633);
  });
});

describe('placeholders', () => {
  test('one placeholder is filled at its first occurrence', () => {
    expect(fillPlaceholder('{n} 个文件已移到「{dir}」', 'dir', 'docs')).toBe('{n} 个文件已移到「docs」');
    expect(fillPlaceholder('{n} and {n}', 'n', 2)).toBe('2 and {n}');
  });

  test('filling by name reaches every occurrence and keeps unknown names', () => {
    const nudge = translate('en')('dopNudgeTitle');
    expect(fillPlaceholders(nudge, { kind: 'PDFs' })).toBe('Dragging PDFs into Tiru a lot? Open PDFs with Tiru by default');
    expect(fillPlaceholders('{n}/{total}', { n: 1 })).toBe('1/{total}');
  });
});

describe('initialLanguage', () => {
  test.each([
    [null, 'zh-Hant-TW', 'zh'],
    [null, 'zh-CN', 'zh'],
    [null, 'en-GB', 'en'],
    [null, 'ja', 'en'],
    [null, '', 'en'],
    ['fr', 'zh-CN', 'zh'],
    ['en', 'zh-CN', 'en'],
    ['zh', 'en-US', 'zh'],
  ])('stored %s with system %s is %s', (stored, system, language) => {
    const storage = memoryStorage(stored === null ? {} : { 'velt.lang': stored });
    expect(initialLanguage(storage, system)).toBe(language);
  });

  test('a storage that fails counts as no stored value', () => {
    expect(initialLanguage(throwingStorage(), 'zh-TW')).toBe('zh');
    expect(initialLanguage(null, 'de')).toBe('en');
  });
});
