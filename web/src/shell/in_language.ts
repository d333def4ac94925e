import type { UiLanguage } from '../i18n/translate';

// Texts that are chosen in place rather than looked up in the dictionary.
export function inLanguage(language: UiLanguage, chinese: string, english: string): string {
  return language === 'en' ? english : chinese;
}
