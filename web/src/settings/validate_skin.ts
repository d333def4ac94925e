import { contrastRatio, isSixHex, mix, relativeLuminance } from './colour';

// One theme's colours of a custom skin, each "#" and six lower-case hex digits.
export interface SkinPalette {
  base: string;
  shadow: string;
  highlight: string;
  accent: string;
}

// A custom skin as validation leaves it (the id is given when it is stored).
export interface SkinDesign {
  name: string;
  light: SkinPalette;
  dark: SkinPalette;
  radius: number;
  depth: number;
}

export type SkinValidation = { ok: true; skin: SkinDesign } | { ok: false; errors: string[] };

type PaletteKey = 'light' | 'dark';

const TOP_KEYS = ['name', 'light', 'dark', 'radius', 'depth'];
const PALETTE_KEYS = ['base', 'shadow', 'highlight', 'accent'];
const NAME_LIMIT = 24;
const BASE_CONTRAST = 4.5;
const ACCENT_CONTRAST = 3;

const RANGES = {
  radius: { min: 0, max: 40, fallback: 26, round: (value: number) => Math.round(value) },
  depth: { min: 0, max: 2, fallback: 1, round: (value: number) => Math.round(value * 20) / 20 },
} as const;

const THEME = {
  light: { text: '#2b2b2b', shadowToward: 0.25, hint: '亮色底要更亮' },
  dark: { text: '#c9c9c9', shadowToward: 0.32, hint: '暗色底要更暗' },
} as const;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const quoted = (key: string) => `"${key}"`;

// The shown ratio is cut, not rounded, to one decimal, so a refused one never reads as the minimum.
const oneDecimal = (ratio: number) => (Math.floor(ratio * 10) / 10).toFixed(1);

// Control characters and angle brackets would let a name pass for markup or garble a line.
const BAD_NAME_CHARACTER = /[\u0000-\u001f<>]/;

function checkName(value: unknown, errors: string[]): string {
  const name = typeof value === 'string' ? value.trim() : '';
  const length = [...name].length;
  if (length === 0 || length > NAME_LIMIT || BAD_NAME_CHARACTER.test(name)) {
    errors.push('name 要 1–24 个字，不能带 < > 或控制字符');
  }
  return name;
}

function checkNumber(key: keyof typeof RANGES, value: unknown, errors: string[]): number {
  const range = RANGES[key];
  if (value === undefined) return range.fallback;
  if (typeof value !== 'number' || !Number.isFinite(value) || value < range.min || value > range.max) {
    errors.push(`${key} 要是 ${range.min}–${range.max} 之间的数字`);
    return range.fallback;
  }
  return range.round(value);
}

function checkPalette(key: PaletteKey, value: unknown, errors: string[]): SkinPalette | null {
  if (!isObject(value)) {
    errors.push(`缺少 ${key}（亮色和暗色各要一套：{ base, accent, shadow?, highlight? }）`);
    return null;
  }
  for (const field of Object.keys(value)) {
    if (!PALETTE_KEYS.includes(field)) {
      errors.push(`${key} 里不认识的字段 ${quoted(field)}（只能写 ${PALETTE_KEYS.join(' / ')}）`);
    }
  }
  const colour = (field: string, required: boolean): string | null | undefined => {
    const given = value[field];
    if (given === undefined && !required) return undefined;
    if (!isSixHex(given)) {
      errors.push(`${key}.${field} 要写成 #RRGGBB`);
      return null;
    }
    return given.toLowerCase();
  };
  const base = colour('base', true);
  const shadow = colour('shadow', false);
  const highlight = colour('highlight', false);
  const accent = colour('accent', true);
  if (!base || !accent) return null;

  const theme = THEME[key];
  const palette: SkinPalette = {
    base,
    accent,
    shadow: shadow ?? mix(base, '#000000', theme.shadowToward),
    highlight: highlight ?? (key === 'light' ? '#ffffff' : mix(base, '#ffffff', 0.07)),
  };
  const baseContrast = contrastRatio(base, theme.text);
  if (baseContrast < BASE_CONTRAST) {
    errors.push(
      `${key}.base ${base} 和正文字 ${theme.text} 的对比度只有 ${oneDecimal(baseContrast)}，至少要 ${BASE_CONTRAST}（${theme.hint}）`,
    );
  }
  const accentContrast = contrastRatio(accent, base);
  if (accentContrast < ACCENT_CONTRAST) {
    errors.push(`${key}.accent ${accent} 和底色的对比度只有 ${oneDecimal(accentContrast)}，至少要 ${ACCENT_CONTRAST}`);
  }
  const baseLuminance = relativeLuminance(base);
  if (shadow !== null && relativeLuminance(palette.shadow) >= baseLuminance) errors.push(`${key}.shadow 要比 base 暗`);
  if (highlight !== null && relativeLuminance(palette.highlight) < baseLuminance) {
    errors.push(`${key}.highlight 不能比 base 暗`);
  }
  return palette;
}

// Checks a custom skin as an agent wrote it; every error is collected.
export function validateSkin(value: unknown): SkinValidation {
  if (!isObject(value)) return { ok: false, errors: ['皮肤必须是一个 JSON 对象'] };
  const errors: string[] = [];
  for (const key of Object.keys(value)) {
    if (!TOP_KEYS.includes(key)) errors.push(`不认识的字段 ${quoted(key)}（只能写 ${TOP_KEYS.join(' / ')}）`);
  }
  const name = checkName(value.name, errors);
  const radius = checkNumber('radius', value.radius, errors);
  const depth = checkNumber('depth', value.depth, errors);
  const light = checkPalette('light', value.light, errors);
  const dark = checkPalette('dark', value.dark, errors);
  if (errors.length > 0 || !light || !dark) return { ok: false, errors };
  return { ok: true, skin: { name, light, dark, radius, depth } };
}
