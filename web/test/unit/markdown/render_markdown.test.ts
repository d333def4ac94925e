// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { renderMarkdown, renderMarkdownFragment } from '../../../src/markdown/render_markdown.ts';

function root(source: string, options = {}): HTMLElement {
  const holder = document.createElement('div');
  holder.append(renderMarkdownFragment(source, options));
  return holder;
}

describe('the Markdown renderer', () => {
  it('numbers footnotes by reference; an unreferenced one follows without a back link', () => {
    const page = root('A[^z] b[^y] c[^z].\n\n[^y]: Why\n[^z]: Zed\n[^w]: Unused');
    expect(Array.from(page.querySelectorAll('section.footnotes li'), (item) => [item.id, item.querySelector('p')!.textContent, item.querySelectorAll('.footnote-backref').length])).toEqual([
      ['fn-1', 'Zed', 2], ['fn-2', 'Why', 1], ['fn-3', 'Unused', 0],
    ]);
    expect(page.querySelector('#fn-1 .footnote-backrefs')!.innerHTML).toBe('<a class="footnote-backref" href="#fnref-1" aria-label="Back to reference 1">↩<sup>1</sup></a> <a class="footnote-backref" href="#fnref-1-2" aria-label="Back to reference 2">↩<sup>2</sup></a>');
  });

  it('gives repeated headings unique ids, anchors and a table of contents', () => {
    const page = root('[TOC]\n\n# Intro\n\n## Part\n\n# Intro', { headingIds: true });
    expect(Array.from(page.querySelectorAll('h1, h2'), (heading) => heading.id)).toEqual(['intro', 'part', 'intro-2']);
    expect(page.querySelector('nav.md-toc')!.textContent).toBe('ContentsIntroPartIntro');
    expect(page.querySelector('nav.md-toc > ol > li > ol > li[data-level="2"] a')!.getAttribute('href')).toBe('#part');
    expect(page.querySelector('h1 a.md-heading-anchor')!.getAttribute('aria-label')).toBe('Link to Intro');
  });

  it('a table-of-contents marker without headings stays a paragraph', () => {
    expect(root('[[toc]]').innerHTML).toBe('<p>[[toc]]</p>\n');
  });

  it.each([
    ['an SVG data image loses its source', '<img alt="x" src="data:image/svg+xml;base64,PHN2Zz4=">', 'img[alt="x"]:not([src])'],
    ['a task list', '- [x] done\n- [ ] open', 'ul.contains-task-list > li.task-list-item > span.task-list-item-checkbox.checked[aria-checked="true"]'],
    ['a table is wrapped', '| a |\n|---|\n| 1 |', 'div.md-table-scroll[role="region"] > table'],
    ['a callout', '> [!TIP]\n> text', 'blockquote.callout.callout-tip > p.callout-tag'],
    ['inline mathematics', 'an $x^2$ here', 'span.md-math-inline .katex'],
    ['a web bookmark card', '[Site](https://www.example.com/a "tiru:bookmark")', 'p.md-rich-link-block-bookmark > a.md-rich-link-card-bookmark[data-kind="bookmark"] small'],
    ['an audio card', '[Song](media/a.mp3 "tiru:audio")', 'figure.md-media-block-audio > audio[controls][src="media/a.mp3"]'],
    ['invalid YAML front matter is shown raw', '---\na: [unclosed\n---\ntext', 'section.md-frontmatter > pre > code'],
    ['YAML front matter entries', '---\na:\n  b: c\n---\ntext', 'section.md-frontmatter[data-format="yaml"] dl > div > dt'],
  ])('%s', (_name, source, selector) => {
    expect(root(source).querySelector(selector)).not.toBeNull();
  });

  it.each([
    ['a file: bookmark', '[F](file:///tmp/a "tiru:bookmark")'],
    ['a bookmark beside text', 'see [S](https://x.test "tiru:bookmark") now'],
  ])('%s is no card', (_name, source) => {
    expect(root(source).querySelector('.md-rich-link-card')).toBeNull();
  });

  it('resolves local references and opens web links elsewhere', () => {
    const page = root('![i](img/a.png) [w](https://x.test) [l](b.md) <a href="data:text/plain,x">d</a>', { resolveLocalResource: (reference: string) => `asset://localhost/${reference}`, openExternalLinks: true });
    expect(page.querySelector('img')!.getAttribute('src')).toBe('asset://localhost/img/a.png');
    expect(page.querySelector('img')!.getAttribute('loading')).toBe('lazy');
    expect(Array.from(page.querySelectorAll('a'), (link) => [link.getAttribute('href'), link.getAttribute('target')])).toEqual([['https://x.test', '_blank'], ['asset://localhost/b.md', null], [null, null]]);
  });

  it('an alias bomb in front matter renders fast and raw', () => {
    const bomb = ['a: &a ["x","x","x","x","x","x","x","x","x"]', ...'bcdefghi'.split('').map((name, index) => `${name}: &${name} [${Array(9).fill(`*${'abcdefghi'[index]}`).join(',')}]`)].join('\n');
    const started = performance.now();
    const page = root(`---\n${bomb}\n---\ntext`);
    expect(performance.now() - started).toBeLessThan(2000);
    expect(page.querySelector('section.md-frontmatter pre')).not.toBeNull();
  });

  it('renders the same source twice to identical HTML', () => {
    const source = '# T\n\nA[^1] $x$\n\n[^1]: n\n\n```js {1}\nlet a;\n```';
    expect(renderMarkdown(source, { headingIds: true })).toBe(renderMarkdown(source, { headingIds: true }));
  });
});
