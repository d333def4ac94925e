import { describe, expect, it } from 'vitest';
import { parseFenceInfo } from '../../../src/markdown/fence_info.ts';
import { frontMatterEntries } from '../../../src/markdown/front_matter_entries.ts';
import markdownIt from 'markdown-it';
import { calloutRule, separateCalloutMarkers } from '../../../src/markdown/callout_markers.ts';
import { extractFootnoteDefinitions } from '../../../src/markdown/footnote_definitions.ts';
import { headingSlug, uniqueIds } from '../../../src/markdown/heading_slugs.ts';

describe('fence info', () => {
  it.each([
    ['js', { language: 'js', title: null, lines: [], showLineNumbers: false, hasMetadata: false }],
    ['ts {2-4} title="a.ts"', { language: 'ts', title: 'a.ts', lines: [2, 3, 4], showLineNumbers: true, hasMetadata: true }],
    ["py filename='x y.py' linenos", { language: 'py', title: 'x y.py', lines: [], showLineNumbers: true, hasMetadata: true }],
    ['sh [Install]', { language: 'sh', title: 'Install', lines: [], showLineNumbers: false, hasMetadata: true }],
    ['c hl_lines="1,3" FILE=main.c', { language: 'c', title: 'main.c', lines: [1, 3], showLineNumbers: true, hasMetadata: true }],
    ['go {0, 5-3, 2}', { language: 'go', title: null, lines: [2], showLineNumbers: true, hasMetadata: true }],
    ['{1}', { language: '', title: null, lines: [1], showLineNumbers: true, hasMetadata: true }],
    ['rb line-numbersx', { language: 'rb', title: null, lines: [], showLineNumbers: false, hasMetadata: true }],
  ])('%s', (info, expected) => {
    const { language, title, highlightedLines, showLineNumbers, hasMetadata } = parseFenceInfo(info);
    expect({ language, title, lines: [...highlightedLines].sort((a, b) => a - b), showLineNumbers, hasMetadata }).toEqual(expected);
  });

  it('a range from 1 to 100000 highlights at most 501 lines', () => {
    const lines = parseFenceInfo('txt {1-100000}').highlightedLines;
    expect(lines.size).toBe(501);
    expect(Math.max(...lines)).toBe(501);
  });
});

const billionLaughs = ['a: &a ["x","x","x","x","x","x","x","x","x"]', ...'bcdefghi'.split('').map((name, index) => `${name}: &${name} [*${'abcdefghi'[index]},*${'abcdefghi'[index]},*${'abcdefghi'[index]},*${'abcdefghi'[index]},*${'abcdefghi'[index]},*${'abcdefghi'[index]},*${'abcdefghi'[index]},*${'abcdefghi'[index]},*${'abcdefghi'[index]}]`)].join('\n');
const deepAliases = ['a: &a {k: v}', ...Array.from({ length: 30 }, (_, index) => `n${index}: &n${index} {x: *${index === 0 ? 'a' : `n${index - 1}`}, y: *${index === 0 ? 'a' : `n${index - 1}`}}`)].join('\n');

describe('front matter entries', () => {
  it.each([
    ['nested YAML', 'yaml', 'title: Hi\nauthor:\n  name: Ann\n  id: 7\ntags: [a, b]\nempty:\nitems:\n  - {k: v}\n  - plain', [
      { key: 'title', value: 'Hi' }, { key: 'author.name', value: 'Ann' }, { key: 'author.id', value: '7' }, { key: 'tags', value: 'a, b' }, { key: 'empty', value: '' }, { key: 'items', value: '{"k":"v"}, plain' },
    ]],
    ['a single scalar', 'yaml', 'just text', [{ key: 'value', value: 'just text' }]],
    ['invalid YAML', 'yaml', 'a: [unclosed', []],
    ['an alias bomb', 'yaml', billionLaughs, []],
    ['aliases nested past the depth cap', 'yaml', deepAliases, []],
    ['TOML', 'toml', 'title = "A \\"q\\""  # comment\n[owner]\nname = \'Tom # not a comment\'\n[[ "db" . servers ]]\nports = [ 8001,\n  8002 ]\ntext = """\n  multi\n  line\n"""\nbare = 2024-01-01', [
      { key: 'title', value: 'A "q"' }, { key: 'owner.name', value: 'Tom # not a comment' }, { key: 'db.servers.ports', value: '8001, 8002' }, { key: 'db.servers.text', value: 'multi\n  line' }, { key: 'db.servers.bare', value: '2024-01-01' },
    ]],
  ] as const)('%s', (_name, format, raw, entries) => {
    expect(frontMatterEntries({ format, raw })).toEqual(entries);
  });
});

describe('footnote definitions', () => {
  it('are taken out of the body with their continuation lines; the first of a label wins', () => {
    const body = ['Text[^a] and[^b].', '', '[^a]: First line', '    second line', '', '    next paragraph', 'After', '[^a]: dropped', '```', '[^c]: in code', '```', ' [^b]:\tshort'].join('\n');
    const { body: rest, definitions } = extractFootnoteDefinitions(body);
    expect(rest).toBe(['Text[^a] and[^b].', '', 'After', '```', '[^c]: in code', '```'].join('\n'));
    expect([...definitions]).toEqual([['a', 'First line\nsecond line\n\nnext paragraph'], ['b', 'short']]);
  });
});

describe('callout markers', () => {
  it.each([
    ['> [!NOTE]\n> text', '> [!NOTE]\n>\n> text'],
    ['> \\[!warning]\n> text', '> \\[!warning]\n>\n> text'],
    ['> [!NOTE]\n>\n> text', '> [!NOTE]\n>\n> text'],
    ['> [!NOTE] title\n> text', '> [!NOTE] title\n> text'],
  ])('%j', (body, expected) => {
    expect(separateCalloutMarkers(body)).toBe(expected);
  });
});

describe('callout quotes', () => {
  const md = markdownIt().use(calloutRule);
  it.each([
    ['> [!NOTE]\n>\n> text', '<blockquote class="callout callout-note">\n<p class="callout-tag">[!NOTE]</p>\n<p>text</p>\n</blockquote>\n'],
    ['> \\[!Warning]\n>\n> text', '<blockquote class="callout callout-warning">\n<p class="callout-tag">[!Warning]</p>\n<p>text</p>\n</blockquote>\n'],
    ['> [!NOTE] extra\n', '<blockquote>\n<p>[!NOTE] extra</p>\n</blockquote>\n'],
    ['> plain\n', '<blockquote>\n<p>plain</p>\n</blockquote>\n'],
  ])('%j', (source, html) => {
    expect(md.render(source)).toBe(html);
  });
});

describe('heading ids', () => {
  it.each([
    ['Intro', 'intro'],
    ['  Hello, World!  ', 'hello-world'],
    ['中文 标题', '中文-标题'],
    ['ﬁle_name-x', 'file_name-x'],
    ['!!!', 'section'],
  ])('%j becomes %j', (text, slug) => {
    expect(headingSlug(text)).toBe(slug);
  });

  it('a repeated heading gets -2, -3', () => {
    const unique = uniqueIds();
    expect(['intro', 'intro', 'other', 'intro'].map(unique)).toEqual(['intro', 'intro-2', 'other', 'intro-3']);
  });
});
