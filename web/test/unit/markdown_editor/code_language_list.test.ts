import { languages } from '@codemirror/language-data';
import { describe, expect, it } from 'vitest';
import { codeLanguageEntries, COMMON_LANGUAGES, filterLanguageEntries } from '../../../src/markdown/editor/code_language_list.ts';

const sources = [
  { name: 'Rust', alias: [], extensions: ['rs'] },
  { name: 'Python', alias: ['py'], extensions: ['py'] },
  { name: 'Erlang', alias: [], extensions: ['erl'] },
  { name: 'python', alias: [], extensions: [] },
  { name: 'JavaScript', alias: ['js', 'node'], extensions: ['js', 'mjs'] },
];
const labels = (current: string) => codeLanguageEntries(sources, current, 'en').map((entry) => `${entry.label}${entry.selected ? '*' : ''}${entry.unknown ? '?' : ''}`);

describe('code language entries', () => {
  it.each([
    ['no language', '', ['Plain Text*', 'JavaScript', 'Python', 'Rust', 'Erlang']],
    ['an alias of a known language', 'JS', ['Plain Text', 'JavaScript*', 'Python', 'Rust', 'Erlang']],
    ['an unknown value, shown first', 'mermaidx', ['Plain Text', 'mermaidx*?', 'JavaScript', 'Python', 'Rust', 'Erlang']],
  ])('%s', (_name, current, expected) => {
    expect(labels(current)).toEqual(expected);
  });

  it.each([
    ['an extension', 'mjs', ['JavaScript']],
    ['the plain text words', '文本', ['纯文本']],
    ['a padded upper-case query', '  ERL ', ['Erlang']],
  ])('filters by %s', (_name, query, expected) => {
    expect(filterLanguageEntries(codeLanguageEntries(sources, '', 'zh'), query).map((entry) => entry.label)).toEqual(expected);
  });

  it('puts the editor library languages common ones first, in order', () => {
    const entries = codeLanguageEntries(languages, '', 'en');
    const common = entries.filter((entry) => entry.common && entry.value !== '').map((entry) => entry.label);
    expect(common).toEqual(COMMON_LANGUAGES.filter((name) => languages.some((source) => source.name.toLowerCase() === name.toLowerCase())));
    expect(entries.slice(1, common.length + 1).every((entry) => entry.common)).toBe(true);
  });
});
