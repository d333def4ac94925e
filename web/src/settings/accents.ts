import type { UiLanguage } from '../i18n/translate';
import { parseHex, toHex, type Rgb } from './colour';

export interface Accent {
  id: string;
  name: Readonly<Record<UiLanguage, string>>;
  light: string;
  dark: string;
}

// The accents offered under the Soft UI skin, in the order the dialog shows them.
export const ACCENTS: readonly Accent[] = [
  { id: 'blue', name: { zh: '蓝', en: 'Blue' }, light: '#0066ff', dark: '#4d88ff' },
  { id: 'green', name: { zh: '绿', en: 'Green' }, light: '#4a7a23', dark: '#81bb52' },
  { id: 'teal', name: { zh: '青', en: 'Teal' }, light: '#0b8a9c', dark: '#3cc4d6' },
  { id: 'violet', name: { zh: '紫', en: 'Violet' }, light: '#6247e0', dark: '#9b87ff' },
  { id: 'orange', name: { zh: '橙', en: 'Orange' }, light: '#e0590b', dark: '#ff8c4d' },
  { id: 'red', name: { zh: '红', en: 'Red' }, light: '#d92d20', dark: '#ff6b6b' },
  { id: 'mono', name: { zh: '无彩', en: 'None' }, light: '#1a1d22', dark: '#f0f0f0' },
];

export const CUSTOM_ACCENT = 'custom';
export const DEFAULT_ACCENT = 'blue';
export const DEFAULT_CUSTOM_COLOUR = '#0066ff';

export function isAccentChoice(value: unknown): value is string {
  return value === CUSTOM_ACCENT || ACCENTS.some((accent) => accent.id === value);
}

// A custom accent in the dark theme: every channel lightened 28 % of the way to white.
export function darkFormOfCustom(colour: string): string {
  return toHex(parseHex(colour).map((c) => c + (255 - c) * 0.28) as unknown as Rgb);
}

// The accent's colours in the light and the dark theme; an unknown id counts as blue.
export function accentColours(accent: string, custom: string): { light: string; dark: string } {
  if (accent === CUSTOM_ACCENT) return { light: custom.toLowerCase(), dark: darkFormOfCustom(custom) };
  const known = ACCENTS.find((entry) => entry.id === accent) ?? ACCENTS[0]!;
  return { light: known.light, dark: known.dark };
}
