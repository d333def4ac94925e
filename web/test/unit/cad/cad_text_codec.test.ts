import { describe, expect, test } from 'vitest';
import {
  cadPlainText,
  escapeCadPlain,
  reencodeCadText,
  type CadTextKind,
} from '../../../src/views/cad/cad_text_codec.ts';

describe('re-encoding a raw value to a new plain text', () => {
  test.each<[string, CadTextKind, string, string, string]>([
    ['a symbol keeps its code', 'text', '%%c50', '∅60', '%%c60'],
    ['insertion inside formatting', 'mtext', '{\\fArial|b0;AB}', 'AXB', '{\\fArial|b0;AXB}'],
    ['appending stays inside the braces', 'mtext', '{\\fArial|b0;AB}', 'ABC', '{\\fArial|b0;ABC}'],
    ['insertion at the start goes before the first token with text', 'mtext', '{\\fArial|b0;AB}', 'XAB', '{\\fArial|b0;XAB}'],
    ['a stacked fraction is replaced whole', 'mtext', '\\S1^2;', '1/3', '1/3'],
    ['a line break typed into a single-line text', 'text', 'ab', 'a\nb', 'a b'],
    ['a line break typed into a multi-line text', 'mtext', 'ab', 'a\r\nb', 'a\\Pb'],
    ['braces and backslashes typed are escaped', 'mtext', 'x', 'x{\\}', 'x\\{\\\\\\}'],
    ['no change answers the raw value', 'mtext', '{\\H2;A}\\Pb', 'A\nb', '{\\H2;A}\\Pb'],
    ['replaced whole keeps the codes before the first and after the last character', 'mtext', '{\\C1;red} and {\\C3;green}', 'xyz', '{\\C1;xyz}'],
    ['codes between the first and last changed character are dropped', 'mtext', 'A{\\C1;B}{\\C2;C}D', 'AXD', 'A{\\C1;X}D'],
    ['astral characters are one code point', 'text', 'x😀y', 'x😁y', 'x😁y'],
    ['an astral character typed next to another', 'text', '😀', '😀😀', '😀😀'],
    ['insertion inside a token of several characters rewrites it', 'mtext', 'a\\S1^2;', 'a1x/2', 'a1x/2'],
    ['insertion before a token keeps it', 'text', 'a%%db', 'ax°b', 'ax%%db'],
    ['dimension texts use the multi-line rules', 'dim', '<>\\Pmm', '<>\nmm2', '<>\\Pmm2'],
    ['empty value', 'mtext', '', 'new', 'new'],
    ['only codes, no text', 'mtext', '{\\H2;}', 'x', '{\\H2;}x'],
  ])('%s', (_name, kind, raw, plain, stored) => {
    expect(reencodeCadText(raw, kind, plain)).toBe(stored);
    expect(cadPlainText(stored, kind)).toBe(plain.replace(/\r\n/g, '\n').replace(/\n/g, kind === 'text' ? ' ' : '\n'));
  });
});

describe('plain text of a raw value', () => {
  test.each<[string, CadTextKind, string, string]>([
    ['symbols in any case', 'text', '%%C%%d%%P', '∅°±'],
    ['percent sign', 'text', '100%%%', '100%'],
    ['underline, overline and strike switches', 'text', '%%uA%%o%%kB', 'AB'],
    ['diameter code', 'text', '%%131 and %%130', 'Φ and Φ'],
    ['a decimal code', 'text', '%%065', 'A'],
    ['a lone %% stays', 'text', 'a%%', 'a%%'],
    ['backslashes mean nothing in a single-line text', 'attrib', '\\P\\U+4E2D', '\\P\\U+4E2D'],
    ['paragraph and column breaks', 'mtext', 'a\\Pb\\Xc', 'a\nb\nc'],
    ['escaped characters', 'mtext', '\\\\\\{\\}', '\\{}'],
    ['non-breaking space', 'mtext', 'a\\~b', 'a b'],
    ['unicode escape', 'mtext', '\\U+4E2D\\U+6587', '中文'],
    ['stacked fraction', 'mtext', '\\S1^2;', '1/2'],
    ['stacked with #', 'mtext', '\\S1#2;x', '1/2x'],
    ['stacked with escapes', 'mtext', '\\S\\{1^2;', '{1/2'],
    ['stacked to the end', 'mtext', '\\S3^4', '3/4'],
    ['switches', 'mtext', '\\LA\\lB\\OC\\oD\\KE\\kF\\Ng\\nh', 'ABCDEFgh'],
    ['codes with arguments', 'mtext', '\\A1;\\C2;\\Farial;\\fArial|b1;\\H2.5x;\\Q15;\\T1.1;\\W0.8;\\pxi-3;X', 'X'],
    ['an unknown escape is text', 'mtext', '\\Z', '\\Z'],
    ['a trailing backslash', 'mtext', 'a\\', 'a\\'],
    ['braces carry no text', 'mtext', '{a}{b}', 'ab'],
    ['diameter and symbols in a multi-line text', 'mtext', '%%130%%c', 'Φ∅'],
  ])('%s', (_name, kind, raw, plain) => {
    expect(cadPlainText(raw, kind)).toBe(plain);
  });
});

test('escaping for storage', () => {
  expect(escapeCadPlain('a\\b{c}\nd\r\ne', 'mtext')).toBe('a\\\\b\\{c\\}\\Pd\\Pe');
  expect(escapeCadPlain('a\\b{c}\nd\r\ne', 'text')).toBe('a\\b{c} d e');
});
