import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';
import { I18nDictionary } from '../../src/i18n/dictionary';
import { dictionaryKeys, lookedUpKeys, missingTranslationKeys } from '../../scripts/missing_translation_keys.mjs';

test('every key the page looks up is in the dictionary', () => {
  expect(missingTranslationKeys()).toEqual([]);
});

test('the script reads the dictionary as the page does', async () => {
  const { readFile } = await import('node:fs/promises');
  const text = await readFile(fileURLToPath(new URL('../../src/i18n/dictionary.ts', import.meta.url)), 'utf8');
  expect([...dictionaryKeys(text)]).toEqual(Object.keys(I18nDictionary));
});

test('the script finds literal lookups and reports keys that are missing', () => {
  const code = "const t = translate(lang); t('save'); translate('en')(\"saveAs\"); t(`noSuchKey`); t(key); format('x');";
  expect(lookedUpKeys(code)).toEqual(['save', 'saveAs', 'noSuchKey']);
  const fixtures = fileURLToPath(new URL('./translation_keys_fixture/', import.meta.url));
  expect(missingTranslationKeys(fixtures)).toEqual([{ key: 'notInTheDictionary', file: 'test/unit/translation_keys_fixture/view.tsx' }]);
});
