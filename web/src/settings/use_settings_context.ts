import { useCallback, useState } from 'react';
import { autoSaveDefault, storeAutoSaveDefault, type AutoSaveOrigin } from '../documents/save';
import { initialLanguage, storeLanguage } from '../i18n/language';
import type { UiLanguage } from '../i18n/translate';
import type { SettingsContext } from './settings_context';
import { useAppVersion } from './use_app_version';

// The language as the main window holds it: stored on every change.
export function useLanguage(): [UiLanguage, (language: UiLanguage) => void] {
  const [language, setLanguage] = useState(initialLanguage);
  const change = useCallback((next: UiLanguage) => {
    storeLanguage(next);
    setLanguage(next);
  }, []);
  return [language, change];
}

function useAutoSaveDefaults(): NonNullable<SettingsContext['autoSaveDefaults']> {
  const read = () => ({ tiruCreated: autoSaveDefault('tiru-created'), external: autoSaveDefault('external') });
  const [values, setValues] = useState(read);
  return {
    ...values,
    change: (origin: AutoSaveOrigin, on: boolean) => {
      storeAutoSaveDefault(origin, on);
      setValues(read());
    },
  };
}

// What the main window's application hands in; the rest of the context is read here.
export type SettingsInputs = Pick<SettingsContext, 't' | 'language' | 'setLanguage' | 'theme' | 'setTheme' | 'nativeChrome' | 'openAppearance'>;

// Everything the settings menu's rows need except closing, which the menu adds.
export function useSettingsContext(inputs: SettingsInputs): Omit<SettingsContext, 'close'> {
  const version = useAppVersion();
  const autoSaveDefaults = useAutoSaveDefaults();
  return { ...inputs, version, autoSaveDefaults };
}
