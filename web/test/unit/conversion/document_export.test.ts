// @vitest-environment jsdom
import { strFromU8, unzipSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import { docxToHtmlPage, docxToMarkdown, docxToText, htmlToMarkdown, htmlToText, markdownToDocx, markdownToHtmlPage, markdownToText } from '../../../src/conversion/document_export';
import { NOT_A_PACKAGE } from '../../../src/workers/office_zip_guard';
import { docx, paragraph } from '../../support/docx_files';

describe('htmlToMarkdown', () => {
  const cases: [string, string, string][] = [
    ['punctuation closing bold moves outside before a letter', '<p><strong>注意：</strong>后面</p>', '**注意**：后面'],
    ['punctuation closing bold stays before white space', '<p><strong>注意：</strong> 后面</p>', '**注意：** 后面'],
    ['punctuation closing bold stays at the end of the paragraph', '<p>前面<strong>注意：</strong></p>', '前面**注意：**'],
    ['leading punctuation moves before the delimiter', '<p>前<em>「引文</em></p>', '前「*引文*'],
    ['bold of only punctuation between letters stays an element', '<p>甲<strong>：</strong>乙</p>', '甲<strong>：</strong>乙'],
    ['the neighbour is found through an inline parent', '<p><span><b>完成。</b></span>然后</p>', '**完成**。然后'],
    ['nested emphasis is looked through', '<p><strong><em>好！</em></strong>再见</p>', '***好***！再见'],
    ['an escaped closing punctuation keeps its backslash', '<p><strong>a*</strong>b</p>', '**a**\\*b'],
    ['a line break after the element is no letter', '<p><strong>注意：</strong><br>后面</p>', '**注意：**  \n后面'],
    ['blank emphasis leaves only its space', '<p>a<strong> </strong>b</p>', 'a b'],
    ['ATX headings, dash bullets, fenced code', '<h2>T</h2><ul><li>x</li></ul><pre><code>c</code></pre>', '## T\n\n-   x\n\n```\nc\n```'],
    ['scripts, styles and comments leave nothing', '<html><head><title>t</title><style>p{}</style></head><body><!-- c --><script>x()</script><p>kept</p></body></html>', 'kept'],
  ];
  test.each(cases)('%s', (_name, html, markdown) => {
    expect(htmlToMarkdown(html)).toBe(markdown + '\n');
  });

  const tables: [string, string, string][] = [
    ['a plain table with a header row and a short row', '<table><thead><tr><th>a</th><th>b</th></tr></thead><tbody><tr><td>1</td></tr></tbody></table>', '| a | b |\n| --- | --- |\n| 1 |  |'],
    ['a cell spanning two columns pairs fields and contents', '<table><tr><td colspan="2">Head</td></tr><tr><td>k1</td><td>v1</td><td>k2</td></tr></table>', '| 字段 | 内容 |\n| --- | --- |\n| Head |  |\n| k1 | v1 |\n| k2 |  |'],
    ['two paragraphs in a cell become one cell with <br>', '<table><tr><td><p>one</p><p>two  words</p></td></tr></table>', '| one<br>two words |\n| --- |'],
    ['pipes in cells are escaped', '<table><tr><td>a|b</td></tr></table>', '| a\\|b |\n| --- |'],
  ];
  test.each(tables)('%s', (_name, html, markdown) => {
    expect(htmlToMarkdown(`<p>before</p>${html}<p>after</p>`)).toBe(`before\n\n${markdown}\n\nafter\n`);
  });
});

describe('plain text', () => {
  test('cells are tab-separated and blocks end lines', () => {
    const html = '<h1>T</h1><p>one <b>two</b></p><table><tr><td>a</td><td>b</td></tr></table><script>no()</script><div>d</div>';
    expect(htmlToText(html)).toBe('T\none two\na\tb\nd\n');
  });

  test('Markdown keeps its words and its raw HTML text, not its markup', () => {
    expect(markdownToText('# Head\n\n"quoted" -- *x*\n\n<span data-tiru-format="underline">under</span>\n\n- a\n- b\n')).toBe('Head\n\n"quoted" -- x\n\nunder\n\na\n\nb\n');
  });
});

const documentXml = (bytes: Uint8Array) => strFromU8(unzipSync(bytes)['word/document.xml']!);

describe('markdownToDocx', () => {
  test('a Word package: each ordered list numbers from 1 again', async () => {
    const bytes = await markdownToDocx('1. one\n2. two\n\n- bullet\n\n1. again\n');
    const members = unzipSync(bytes);
    expect(Object.keys(members)).toEqual(expect.arrayContaining(['[Content_Types].xml', 'word/document.xml', 'word/numbering.xml']));
    const xml = documentXml(bytes);
    const numIds = [...xml.matchAll(/<w:numId w:val="(\d+)"\/>/g)].map((match) => match[1]);
    // Two paragraphs of the first list, the bullet, the second list.
    expect(numIds).toHaveLength(4);
    expect(numIds[0]).toBe(numIds[1]);
    expect(new Set([numIds[0], numIds[2], numIds[3]]).size).toBe(3);
    const numbering = strFromU8(members['word/numbering.xml']!);
    const restarted = numbering.match(new RegExp(`<w:num w:numId="${numIds[3]}"[^>]*>.*?</w:num>`, 's'))![0];
    expect(restarted).toContain('<w:startOverride w:val="1"/>');
  });

  test('lists nested deeper than Word defines stay at the deepest defined level', async () => {
    const nested = (marker: string) => Array.from({ length: 11 }, (_, depth) => `${'   '.repeat(depth)}${marker} level ${depth}`).join('\n');
    const levels = (xml: string) => [...xml.matchAll(/<w:ilvl w:val="(\d+)"\/>/g)].map((match) => Number(match[1]));
    expect(Math.max(...levels(documentXml(await markdownToDocx(nested('1.')))))).toBe(3);
    expect(Math.max(...levels(documentXml(await markdownToDocx(nested('-')))))).toBe(8);
  });

  test('members are deflated', async () => {
    const bytes = await markdownToDocx('text');
    // The local header of the first member names its compression method.
    expect(bytes[8]! | (bytes[9]! << 8)).toBe(8);
  });

  const runs: [string, string, RegExp][] = [
    ['an image becomes its italic placeholder', '![a cat](cat.png)', /<w:i\/>.*<w:color w:val="999999"\/>.*<w:t[^>]*>\[图片: a cat\]<\/w:t>/s],
    ['a keycap emoji becomes its bare digit', '1\uFE0F\u20E3 go', /<w:t[^>]*>1 go<\/w:t>/],
    ['a link is an external hyperlink', '[site](https://example.com/x)', /<w:hyperlink [^>]*r:id="[^"]+"[^>]*>.*<w:color w:val="4A7A23"\/><w:u w:val="single"\/>.*<w:t[^>]*>site<\/w:t>/s],
    ['inline code has the code font', 'a `x()` b', /w:ascii="SF Mono, Menlo, Consolas, monospace".*<w:t[^>]*>x\(\)<\/w:t>/s],
    ['a heading takes the heading style', '## Two', /<w:pStyle w:val="Heading2"\/>/],
    ['a code block keeps each line, tabs as four spaces', '```\n\tx\n\ny\n```', /<w:t[^>]*>    x<\/w:t>.*<w:t[^>]*> <\/w:t>.*<w:t[^>]*>y<\/w:t>/s],
    ['a table header row is bold and filled', '| h |\n|---|\n| v |', /<w:tblHeader\/>.*w:fill="F4F3EE".*<w:b\/>.*<w:t[^>]*>h<\/w:t>/s],
    ['a quoted paragraph is grey italic with a green left border', '> quoted', /<w:left w:val="single" w:color="7BC043" w:sz="18" w:space="12"\/>.*<w:i\/>.*<w:t[^>]*>quoted<\/w:t>/s],
    ['raw HTML is not read as markup', '<b>x</b>', /<w:t[^>]*>&lt;b&gt;x&lt;\/b&gt;<\/w:t>/],
    ['characters XML cannot hold are dropped and markup is escaped', 'a\u0001b\uD800 & <c>', /<w:t[^>]*>ab &amp; &lt;c&gt;<\/w:t>/],
    ['bold and strike-through runs', '**b** ~~s~~', /<w:b\/>.*<w:t[^>]*>b<\/w:t>.*<w:strike\/>.*<w:t[^>]*>s<\/w:t>/s],
  ];
  test.each(runs)('%s', async (_name, markdown, pattern) => {
    expect(documentXml(await markdownToDocx(markdown))).toMatch(pattern);
  });

  test("a link's address is escaped in its relationship", async () => {
    const members = unzipSync(await markdownToDocx('[q](https://example.com/?a=1&b="2")'));
    expect(strFromU8(members['word/_rels/document.xml.rels']!)).toContain('Target="https://example.com/?a=1&amp;b=%222%22" TargetMode="External"');
  });

  test('an empty document still has one paragraph', async () => {
    expect(documentXml(await markdownToDocx(''))).toMatch(/<w:body><w:p\/?>/);
  });

  test('read back through mammoth, the text and structure survive', async () => {
    const markdown = '# Title\n\nSome **bold** and *italic* text.\n\n1. first\n2. second\n\n| a | b |\n|---|---|\n| 1 | 2 |\n';
    const back = await docxToMarkdown(await markdownToDocx(markdown));
    expect(back).toContain('# Title');
    expect(back).toContain('**bold**');
    expect(back).toContain('*italic*');
    expect(back).toMatch(/1\.\s+first/);
    expect(back).toContain('| a | b |');
  });
});

describe('Word documents read', () => {
  const styles = ['Title', 'Subtitle', 'Quote']
    .map((id) => `<w:style w:type="paragraph" w:styleId="${id}"><w:name w:val="${id}"/></w:style>`)
    .join('');
  const word = docx({
    styles,
    body: [paragraph('Big title', '<w:pStyle w:val="Title"/>'), paragraph('Small subtitle', '<w:pStyle w:val="Subtitle"/>'), paragraph('A quote', '<w:pStyle w:val="Quote"/>'), '<w:p/>', paragraph('Body')].join(''),
  });

  test('the style map shapes the HTML page', async () => {
    const page = await docxToHtmlPage(word);
    expect(page.startsWith('<!doctype html>\n<html lang="zh">')).toBe(true);
    expect(page).toContain('<h1 class="docx-title">Big title</h1>');
    expect(page).toContain('<p class="docx-subtitle">Small subtitle</p>');
    expect(page).toContain('<blockquote>A quote</blockquote>');
    // The empty paragraph is kept.
    expect(page).toContain('<p></p>');
  });

  test('Markdown and text', async () => {
    expect(await docxToMarkdown(word)).toBe('# Big title\n\nSmall subtitle\n\n> A quote\n\nBody\n');
    expect(await docxToText(word)).toBe('Big title\n\nSmall subtitle\n\nA quote\n\n\n\nBody\n');
  });

  test('a file that is no Word package is a clear error', async () => {
    await expect(docxToText(new TextEncoder().encode('not a zip'))).rejects.toThrow(NOT_A_PACKAGE);
  });
});

describe('markdownToHtmlPage', () => {
  test('in the dark theme the text is light on the dark paper', async () => {
    document.documentElement.setAttribute('data-theme', 'dark');
    try {
      const page = await markdownToHtmlPage('words');
      expect(page).toContain('--c-bg-3:#1b1b19;');
      expect(page).toContain('--fg:#dcdad5;');
    } finally {
      document.documentElement.removeAttribute('data-theme');
    }
  });

  test('a self-contained page around the rendered Markdown', async () => {
    const page = await markdownToHtmlPage('# Hi\n\n```js\nlet a = 1;\n```\n');
    expect(page.startsWith('<!doctype html>\n<html lang="zh">')).toBe(true);
    expect(page).toContain('<meta charset="utf-8">');
    expect(page).toMatch(/:root\{--c-bg-3:[^;]+;--accent:[^;]+;--accent-soft:[^;]+;--accent-deep:[^;]+;--hairline:[^;]+;--fg:#22211f;--muted:[^}]+\}/);
    expect(page).toContain('<div class="md-theme-minimal">');
    expect(page).toContain('#282c34');
    // No font face points outside the page when there is no mathematics.
    expect(page).not.toMatch(/url\(fonts\//);
    expect(page).not.toContain('@font-face');
  });

  test('mathematics brings KaTeX fonts inlined', { timeout: 60_000 }, async () => {
    const page = await markdownToHtmlPage('$$x^2$$\n');
    expect(page).toContain('class="katex');
    expect(page).toMatch(/@font-face\{[^}]*src:url\(data:font\/woff2;base64,/);
    expect(page).not.toMatch(/url\(fonts\//);
  });
});
