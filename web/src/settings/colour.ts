// sRGB colours written "#rrggbb": mixing and the contrast measures of WCAG 2.

export type Rgb = readonly [number, number, number];

const SIX_HEX = /^#[0-9a-fA-F]{6}$/;

export function isSixHex(value: unknown): value is string {
  return typeof value === 'string' && SIX_HEX.test(value);
}

export function parseHex(colour: string): Rgb {
  const n = parseInt(colour.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

const clampByte = (value: number) => Math.max(0, Math.min(255, Math.round(value)));

export function toHex(rgb: Rgb): string {
  return '#' + rgb.map((c) => clampByte(c).toString(16).padStart(2, '0')).join('');
}

// Each channel moved a share `t` of the way from `a` to `b`.
export function mix(a: string, b: string, t: number): string {
  const from = parseHex(a);
  const to = parseHex(b);
  return toHex([0, 1, 2].map((i) => from[i]! + (to[i]! - from[i]!) * t) as unknown as Rgb);
}

function linear(channel: number): number {
  const c = channel / 255;
  return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

export function relativeLuminance(colour: string): number {
  const [r, g, b] = parseHex(colour);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// Lighter over darker, from 1 (the same) to 21 (black on white).
export function contrastRatio(a: string, b: string): number {
  const la = relativeLuminance(a);
  const lb = relativeLuminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}
