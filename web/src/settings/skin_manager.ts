import type { UiLanguage } from '../i18n/translate';
import { pageStorage, readJson, readText, writeJson, writeText, type KeyValueStorage } from '../storage/local_store';
import { StorageKeys } from '../storage/storage_keys';
import {
  accentColours,
  DEFAULT_ACCENT,
  DEFAULT_CUSTOM_COLOUR,
  isAccentChoice,
} from './accents';
import { isSixHex, parseHex, type Rgb } from './colour';
import { isCustomSkinId, readCustomSkins, storeCustomSkins, type CustomSkin } from './custom_skins';

export interface SkinPrefs {
  skin: string;
  accent: string;
  custom: string;
}

export type SkinChangeSource = 'user' | 'agent';

export interface SkinChangeDetail {
  by: SkinChangeSource;
  prefs: SkinPrefs;
}

export const SKIN_CHANGE_EVENT = 'tiru-skin-change';
export const DEFAULT_SKIN = 'default';
export const SOFT_UI_SKIN = 'neu';

// What applying needs of the root element: its attributes and inline custom properties.
export interface SkinRoot {
  getAttribute(name: string): string | null;
  setAttribute(name: string, value: string): void;
  removeAttribute(name: string): void;
  style: Pick<CSSStyleDeclaration, 'setProperty' | 'removeProperty'>;
}

export interface SkinEnvironment {
  storage: KeyValueStorage | null;
  root: SkinRoot;
  events: EventTarget;
}

const CUSTOM_PROPERTIES = ['--cs-base-l', '--cs-sd-l', '--cs-sl-l', '--cs-base-d', '--cs-sd-d', '--cs-sl-d', '--cs-radius', '--cs-depth'];
const ACCENT_PROPERTIES = ['--skin-accent-l', '--skin-accent-d'];

const BUILTIN_NAMES: Readonly<Record<string, Readonly<Record<UiLanguage, string>>>> = {
  [DEFAULT_SKIN]: { zh: '默认', en: 'Default' },
  [SOFT_UI_SKIN]: { zh: '新拟态', en: 'Soft UI' },
};

function pageEnvironment(): SkinEnvironment {
  return { storage: pageStorage(), root: document.documentElement, events: window };
}

function knownSkin(skin: unknown, skins: readonly CustomSkin[]): skin is string {
  return skin === DEFAULT_SKIN || skin === SOFT_UI_SKIN || skins.some((entry) => entry.id === skin);
}

const isPrevious = (value: unknown): value is Partial<Record<keyof SkinPrefs, unknown>> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// Keeps the skin, its accent and the custom skins; applies them to the root element.
export class SkinManager {
  constructor(private readonly env: SkinEnvironment = pageEnvironment()) {}

  customSkins(): CustomSkin[] {
    return readCustomSkins(this.env.storage);
  }

  readPrefs(skins: readonly CustomSkin[] = this.customSkins()): SkinPrefs {
    const { storage } = this.env;
    const skin = readText(StorageKeys.skin, storage);
    const accent = readText(StorageKeys.skinAccent, storage);
    const custom = readText(StorageKeys.skinAccentCustom, storage);
    return {
      skin: knownSkin(skin, skins) ? skin : DEFAULT_SKIN,
      accent: isAccentChoice(accent) ? accent : DEFAULT_ACCENT,
      custom: isSixHex(custom) ? custom : DEFAULT_CUSTOM_COLOUR,
    };
  }

  apply(prefs: SkinPrefs = this.readPrefs(), skins: readonly CustomSkin[] = this.customSkins()): void {
    const { root } = this.env;
    for (const name of CUSTOM_PROPERTIES) root.style.removeProperty(name);
    const custom = isCustomSkinId(prefs.skin) ? skins.find((entry) => entry.id === prefs.skin) : undefined;
    if (prefs.skin !== SOFT_UI_SKIN && !custom) {
      root.removeAttribute('data-skin');
      for (const name of ACCENT_PROPERTIES) root.style.removeProperty(name);
      return;
    }
    root.setAttribute('data-skin', SOFT_UI_SKIN);
    const accent = custom ? { light: custom.light.accent, dark: custom.dark.accent } : accentColours(prefs.accent, prefs.custom);
    root.style.setProperty('--skin-accent-l', accent.light);
    root.style.setProperty('--skin-accent-d', accent.dark);
    if (!custom) return;
    const values: Record<string, string> = {
      '--cs-base-l': custom.light.base,
      '--cs-sd-l': custom.light.shadow,
      '--cs-sl-l': custom.light.highlight,
      '--cs-base-d': custom.dark.base,
      '--cs-sd-d': custom.dark.shadow,
      '--cs-sl-d': custom.dark.highlight,
      '--cs-radius': `${custom.radius}px`,
      '--cs-depth': String(custom.depth),
    };
    for (const [name, value] of Object.entries(values)) root.style.setProperty(name, value);
  }

  // Keeps the preferences it replaces for one step of undo.
  change(prefs: SkinPrefs, by: SkinChangeSource): void {
    const { storage } = this.env;
    const skins = this.customSkins();
    writeJson(StorageKeys.skinPrevious, this.readPrefs(skins), storage);
    writeText(StorageKeys.skin, prefs.skin, storage);
    writeText(StorageKeys.skinAccent, prefs.accent, storage);
    writeText(StorageKeys.skinAccentCustom, prefs.custom, storage);
    this.apply(prefs, skins);
    this.announce(by, prefs);
  }

  canUndo(): boolean {
    return readText(StorageKeys.skinPrevious, this.env.storage) !== null;
  }

  // Back to the preferences before the last change; a second undo returns again.
  undo(by: SkinChangeSource): boolean {
    const previous = readJson(StorageKeys.skinPrevious, null, isPrevious, this.env.storage);
    if (!previous || typeof previous.skin !== 'string') return false;
    const skins = this.customSkins();
    const current = this.readPrefs(skins);
    this.change(
      {
        skin: knownSkin(previous.skin, skins) ? previous.skin : DEFAULT_SKIN,
        accent: isAccentChoice(previous.accent) ? previous.accent : current.accent,
        custom: isSixHex(previous.custom) ? previous.custom : current.custom,
      },
      by,
    );
    return true;
  }

  storeCustomSkins(skins: readonly CustomSkin[]): void {
    storeCustomSkins(skins, this.env.storage);
  }

  deleteCustomSkin(id: string, by: SkinChangeSource): boolean {
    const skins = this.customSkins();
    if (!skins.some((entry) => entry.id === id)) return false;
    const current = this.readPrefs(skins);
    if (current.skin === id) this.change({ ...current, skin: DEFAULT_SKIN }, by);
    this.storeCustomSkins(skins.filter((entry) => entry.id !== id));
    this.announce(by, this.readPrefs());
    return true;
  }

  displayName(id: string, language: UiLanguage, skins: readonly CustomSkin[] = this.customSkins()): string {
    const builtin = BUILTIN_NAMES[id];
    if (builtin) return builtin[language];
    return skins.find((entry) => entry.id === id)?.name ?? id;
  }

  private announce(by: SkinChangeSource, prefs: SkinPrefs): void {
    const detail: SkinChangeDetail = { by, prefs };
    this.env.events.dispatchEvent(new CustomEvent(SKIN_CHANGE_EVENT, { detail }));
  }
}

// For views: whether a light skin shows (a skin is set and the theme is not dark).
export function lightSkinShowing(root: Pick<SkinRoot, 'getAttribute'>): boolean {
  return root.getAttribute('data-skin') !== null && root.getAttribute('data-theme') !== 'dark';
}

// For views: the skin's base colour, read from the computed `--neu-base` while a skin shows.
export function skinBaseColour(root: HTMLElement = document.documentElement): Rgb | null {
  if (!root.hasAttribute('data-skin')) return null;
  const value = getComputedStyle(root).getPropertyValue('--neu-base').trim();
  return isSixHex(value) ? parseHex(value) : null;
}

const WATCHED_ATTRIBUTES = ['data-skin', 'data-theme', 'style'];

// For views: calls back whenever the theme, the skin or its properties change; answers the stop.
export function watchSkin(onChange: () => void, root: HTMLElement = document.documentElement): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(root, { attributes: true, attributeFilter: WATCHED_ATTRIBUTES });
  return () => observer.disconnect();
}
