import { existsSync } from 'node:fs';
import { expect, test } from 'vitest';
import { packageSlices, pptxFontAssets } from '../../../../build_steps/pptx_fonts.ts';
import { classifyMissing, SANS_FALLBACK, substituteFor } from '../../../../src/views/pptx/fonts/font_substitutes';

const assets = pptxFontAssets();
const rulesOf = (family: string) => assets.css.split('@font-face').filter((rule) => rule.includes(`font-family: "${family}";`));

test('a package rule gives its woff2 file and unicode range', () => {
  const css = `/* x */\n@font-face {\n  font-family: 'DM Sans';\n  src: url(./files/dm-sans-latin-400-normal.woff2) format('woff2'), url(./files/dm-sans-latin-400-normal.woff) format('woff');\n  unicode-range: U+0000-00FF,U+0131;\n}\n@font-face { src: url(./files/only.woff) format('woff'); }`;
  expect(packageSlices(css)).toEqual([{ file: 'dm-sans-latin-400-normal.woff2', format: 'woff2', unicodeRange: 'U+0000-00FF,U+0131' }]);
});

test('every substitute and every family classified as bundled has a shipped file', () => {
  const bundled = ['Raleway', 'Raleway Bold', 'Archivo Black', 'DM Sans', 'Bebas Neue', 'Bebas Neue Cyrillic', '思源宋体 CN Medium', '思源宋体 CN', 'Source Han Serif CN Medium', 'Source Han Serif CN'];
  const substitutes = ['Calibri', 'Humane ExtBd', '方正清仿宋 简 Bold', 'TencentSans W3'].map((family) => substituteFor(family)!);
  for (const family of [...new Set([...bundled, ...substitutes, SANS_FALLBACK])]) {
    expect(classifyMissing(family).status === 'bundled-load-failed' || family === SANS_FALLBACK).toBe(true);
    const rules = rulesOf(family);
    expect(rules.length, family).toBeGreaterThan(0);
    expect(rules.every((rule) => rule.includes('font-display: block') && rule.includes('url(./')), family).toBe(true);
  }
  for (const file of assets.files.values()) expect(existsSync(file)).toBe(true);
});

test('exact-named faces prefer a local installation and CJK faces keep their unicode ranges', () => {
  expect(rulesOf('Raleway Bold')[0]).toMatch(/src: local\("Raleway Bold"\), url/);
  expect(rulesOf('Bebas Neue Cyrillic')[0]).toMatch(/src: local\("Bebas Neue Cyrillic"\), url\(\.\/BebasNeue-Regular\.otf\)/);
  expect(rulesOf('Source Han Serif CN Medium').every((rule) => /font-weight: 400;[\s\S]*unicode-range/.test(rule))).toBe(true);
  expect(rulesOf('Source Han Serif CN').every((rule) => rule.includes('font-weight: 500;'))).toBe(true);
  expect(rulesOf(SANS_FALLBACK).every((rule) => rule.includes('font-weight: 100 900;'))).toBe(true);
});

test('the two families no package carries and the licensed ones are local installations only', () => {
  for (const family of ['标小智无界黑', 'MaoKenWangYanBoSong-H', 'Alibaba PuHuiTi 2.0 55 Regular', '腾讯体 W7']) {
    const rules = rulesOf(family);
    expect(rules.length, family).toBe(1);
    expect(rules[0]).not.toContain('url(');
  }
});
