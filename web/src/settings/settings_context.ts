import type { AutoSaveOrigin } from '../documents/save';
import type { Lookup, UiLanguage } from '../i18n/translate';
import type { Theme } from './theme_store';

// What the settings menu's rows read and change; given by the main window's application.
export interface SettingsContext {
  t: Lookup;
  language: UiLanguage;
  setLanguage(language: UiLanguage): void;
  theme: Theme;
  setTheme(theme: Theme): void;
  // Whether the window has a native menu (assumed until known).
  nativeChrome: boolean;
  // The source auto-save defaults, when offered.
  autoSaveDefaults: { tiruCreated: boolean; external: boolean; change(origin: AutoSaveOrigin, on: boolean): void } | null;
  // The usage-statistics switch, offered only when the build names an endpoint.
  statistics: { on: boolean; set(on: boolean): void } | null;
  // The application's version, empty when unknown.
  version: string;
  // Closes the menu; rows that open something else close it first.
  close(): void;
  openAppearance(): void;
}
