// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { analyseRewriteRisks } from '../../../src/markdown/rewrite_risks.ts';

const layout = '<div data-tiru-layout="1" data-tiru-columns="2" data-tiru-widths="5000,5000">\n  <section data-tiru-column="0">\n    <p>a</p>\n  </section>\n  <section data-tiru-column="1">\n    <p>b</p>\n  </section>\n</div>';

describe('rewrite risks', () => {
  it.each([
    ['plain Markdown', '# T\n\ntext *x*\n', []],
    ['front matter', '---\na: 1\n---\nx\n', ['front-matter']],
    ['a fence with only a language', '```js\nx\n```\n', []],
    ['a fence with a title', '```js title="a.js"\nx\n```\n', ['fence-metadata']],
    ['a four-backtick fence is not closed by three', '````\n```\n<mark>inside</mark>\n````\n', []],
    ['a footnote', 'a[^1]\n', ['footnotes']],
    ['a TOC marker', '[[TOC]]\n', ['toc']],
    ['a directive', ':::note\nx\n:::\n', ['directives']],
    ['a mark tag', 'a <mark>b</mark>\n', ['raw-html']],
    ['controlled tags, a layout and an aligned paragraph', `<u data-tiru-format="underline">u</u>\n\n${layout}\n\n<div data-tiru-align="center">\n\nHi\n\n</div>\n`, []],
    ['an invalid layout', layout.replace('5000,5000', '5000,4000'), ['raw-html']],
    ['an empty paragraph of <br />', 'a\n\n<br />\n\nb\n', []],
    ['a ratio comment', '![a](b.png)\n<!-- tiru:image-ratio=1.00 -->\n', []],
  ])('%s', (_name, text, risks) => {
    expect(analyseRewriteRisks(text).risks).toEqual(risks);
  });
});
