// Which family stands in for a font the app cannot ship, and why a requested family is missing.
// Shared by the font audit and the text repairs.

export const SANS_FALLBACK = 'Tiru PPTX Sans Fallback';

const LICENSED_CJK_SANS = /^(?:阿里巴巴普惠体|Alibaba PuHuiTi)(?: |$)|^(?:TencentSans|腾讯体) W[37]$/;

const SUBSTITUTES: ReadonlyMap<string, string> = new Map([
  ['Humane ExtBd', 'Bebas Neue Cyrillic'],
  ['Saturday Sans Regular', 'DM Sans'],
  ['方正清仿宋 简 Bold', '思源宋体 CN Medium'],
  ['Calibri', 'DM Sans'],
  ['Calibri Light', 'DM Sans'],
  ['Arial', 'DM Sans'],
]);

export function substituteFor(family: string): string | null {
  if (LICENSED_CJK_SANS.test(family)) return SANS_FALLBACK;
  return SUBSTITUTES.get(family) ?? null;
}

export type MissingStatus = 'bundled-load-failed' | 'license-required' | 'system-font-not-installed' | 'research-required';

export interface MissingFont {
  family: string;
  status: MissingStatus;
  reason: string;
}

// The faces the app ships files for. The two families no package carries are declared as local
// installations only, so a miss on them is a research question rather than a failed bundled file.
const BUNDLED = new Set([
  'Raleway',
  'Raleway Bold',
  'Archivo Black',
  'DM Sans',
  'Bebas Neue',
  'Bebas Neue Cyrillic',
  '思源宋体 CN Medium',
  '思源宋体 CN',
  'Source Han Serif CN Medium',
  'Source Han Serif CN',
]);
const LICENSED = new Set(['Blackstand', 'Humane ExtBd', 'Saturday Sans Regular', '方正清仿宋 简 Bold']);
const SYSTEM = new Set(['Arial', 'Calibri', 'Calibri Light', 'Microsoft YaHei', 'Microsoft YaHei UI', 'Times New Roman']);

// The sets are tried in this order.
export function classifyMissing(family: string): MissingFont {
  if (BUNDLED.has(family)) return { family, status: 'bundled-load-failed', reason: 'bundled-exact-font-did-not-load' };
  if (LICENSED.has(family) || LICENSED_CJK_SANS.test(family)) return { family, status: 'license-required', reason: 'exact-font-requires-local-license' };
  if (SYSTEM.has(family)) return { family, status: 'system-font-not-installed', reason: 'exact-system-font-not-installed' };
  return { family, status: 'research-required', reason: 'exact-font-license-or-source-not-yet-verified' };
}
