import { describe, expect, test } from 'vitest';
import { firstFamily, requestedFamilies } from '../../../../src/views/pptx/fonts/font_audit';
import { classifyMissing, substituteFor } from '../../../../src/views/pptx/fonts/font_substitutes';

describe('the first family of a font list', () => {
  test.each([
    ['"Brand Sans", "DM Sans", sans-serif', 'Brand Sans'],
    ["'Single Quoted', serif", 'Single Quoted'],
    ['"Say \\"Hi\\" Sans", serif', 'Say "Hi" Sans'],
    ['"Back\\\\slash"', 'Back\\slash'],
    ['"Comma, Inside", serif', 'Comma, Inside'],
    ['  Plain Name , serif', 'Plain Name'],
    ['Arial', 'Arial'],
  ])('%s -> %s', (list, family) => expect(firstFamily(list)).toBe(family));
});

test('requested families ignore theme references and sort by code point', () => {
  const lists = ['"+mn-lt", "DM Sans"', '"Zeta"', '"思源宋体 CN"', '"alpha"', '"Zeta"', '"𝔘nicode"', '"Ａ Full"', '+mj-ea', ''];
  // UTF-16 order would put the astral "𝔘" before "Ａ" (U+FF21); code points put it after.
  expect(requestedFamilies(lists)).toEqual(['Zeta', 'alpha', '思源宋体 CN', 'Ａ Full', '𝔘nicode']);
});

describe('substitutes', () => {
  test.each([
    ['阿里巴巴普惠体 2.0 55 Regular', 'Tiru PPTX Sans Fallback'],
    ['阿里巴巴普惠体', 'Tiru PPTX Sans Fallback'],
    ['Alibaba PuHuiTi 2.0 45 Light', 'Tiru PPTX Sans Fallback'],
    ['Alibaba PuHuiTiX', null],
    ['TencentSans W7', 'Tiru PPTX Sans Fallback'],
    ['腾讯体 W3', 'Tiru PPTX Sans Fallback'],
    ['TencentSans W5', null],
    ['Humane ExtBd', 'Bebas Neue Cyrillic'],
    ['Saturday Sans Regular', 'DM Sans'],
    ['方正清仿宋 简 Bold', '思源宋体 CN Medium'],
    ['Calibri', 'DM Sans'],
    ['Calibri Light', 'DM Sans'],
    ['Arial', 'DM Sans'],
    ['arial', null],
    ['Times New Roman', null],
  ])('%s -> %s', (family, substitute) => expect(substituteFor(family)).toBe(substitute));
});

describe('classification of missing fonts', () => {
  test.each([
    ['DM Sans', 'bundled-load-failed', 'bundled-exact-font-did-not-load'],
    ['Source Han Serif CN', 'bundled-load-failed', 'bundled-exact-font-did-not-load'],
    ['Bebas Neue Cyrillic', 'bundled-load-failed', 'bundled-exact-font-did-not-load'],
    // No package carries these two; they are local installations only.
    ['标小智无界黑', 'research-required', 'exact-font-license-or-source-not-yet-verified'],
    ['MaoKenWangYanBoSong-H', 'research-required', 'exact-font-license-or-source-not-yet-verified'],
    ['Blackstand', 'license-required', 'exact-font-requires-local-license'],
    ['Humane ExtBd', 'license-required', 'exact-font-requires-local-license'],
    ['Alibaba PuHuiTi 2.0 95 ExtraBold', 'license-required', 'exact-font-requires-local-license'],
    ['腾讯体 W7', 'license-required', 'exact-font-requires-local-license'],
    ['Calibri', 'system-font-not-installed', 'exact-system-font-not-installed'],
    ['Microsoft YaHei UI', 'system-font-not-installed', 'exact-system-font-not-installed'],
    ['Comic Neue', 'research-required', 'exact-font-license-or-source-not-yet-verified'],
  ])('%s: %s', (family, status, reason) => expect(classifyMissing(family)).toEqual({ family, status, reason }));
});
