import { useCallback, useEffect, useState } from 'react';
import { telemetryConfigured } from '../bridge/commands';
import { autoSaveDefault, storeAutoSaveDefault, type AutoSaveOrigin } from '../documents/save';
import { initialLanguage, storeLanguage } from '../i18n/language';
import type { UiLanguage } from '../i18n/translate';
import type { SettingsContext } from './settings_context';
import { setStatisticsOn, statisticsOn } from './telemetry/telemetry';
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

// The statistics switch once the native side said an endpoint is configured.
function useStatisticsSwitch(): SettingsContext['statistics'] {
  const [configured, setConfigured] = useState(false);
  const [on, setOn] = useState(statisticsOn);
  useEffect(() => {
    let live = true;
    telemetryConfigured().then(
      (answer) => live && setConfigured(answer === true),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);
  if (!configured) return null;
  return {
    on,
    set: (next: boolean) => {
      setStatisticsOn(next);
      setOn(statisticsOn());
    },
  };
}

// What the main window's application hands in; the rest of the context is read here.
export type SettingsInputs = Pick<SettingsContext, 't' | 'language' | 'setLanguage' | 'theme' | 'setTheme' | 'nativeChrome' | 'openAppearance'>;

// Everything the settings menu's rows need except closing, which the menu adds.
export function useSettingsContext(inputs: SettingsInputs): Omit<SettingsContext, 'close'> {
  const version = useAppVersion();
  const autoSaveDefaults = useAutoSaveDefaults();
  const statistics = useStatisticsSwitch();
  return { ...inputs, version, autoSaveDefaults, statistics };
}
