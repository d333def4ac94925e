import markdownIt from 'markdown-it';
import { describe, expect, it } from 'vitest';
import { fenceRendering, highlightBlock } from '../../../src/markdown/fence_rendering.ts';

const md = markdownIt({ html: true, highlight: highlightBlock }).use(fenceRendering);

describe('code fences', () => {
  it('a fence with a language, lines 2 to 4 and a title is a numbered figure', () => {
    const html = md.render('```js {2-4} title="app.js"\nlet a;\nlet b;\nlet c;\nlet d;\nlet e;\n```\n');
    expect(html.startsWith('<figure class="md-code-block has-line-numbers"><figcaption><span class="md-code-title">app.js</span><span class="md-code-language">js</span></figcaption><pre class="hljs"><code class="language-js">')).toBe(true);
    expect([...html.matchAll(/<span class="md-code-line( is-highlighted)?" data-line="(\d)">/g)].map((match) => `${match[2]}${match[1] ? '*' : ''}`)).toEqual(['1', '2*', '3*', '4*', '5']);
    expect(html.endsWith('\n</code></pre></figure>\n')).toBe(true);
  });

  it.each([
    ['an unknown language is escaped', '```nolang\n<b>&"\n```\n', '<pre class="hljs"><code>&lt;b&gt;&amp;&quot;\n</code></pre>\n'],
    ['no language', '```\nx < y\n```\n', '<pre class="hljs"><code>x &lt; y\n</code></pre>\n'],
    ['a title with markup is escaped', '```txt title="<i>"\nx\n```\n', '<figure class="md-code-block"><figcaption><span class="md-code-title">&lt;i&gt;</span><span class="md-code-language">txt</span></figcaption><pre class="hljs"><code class="language-txt"><span class="md-code-line" data-line="1">x</span>\n</code></pre></figure>\n'],
    ['a hostile language is cut to safe characters', '```a"onclick=x linenos\ny\n```\n', '<figure class="md-code-block has-line-numbers"><figcaption><span class="md-code-language">aonclickx</span></figcaption><pre class="hljs"><code class="language-aonclickx"><span class="md-code-line" data-line="1">y</span>\n</code></pre></figure>\n'],
  ])('%s', (_name, source, html) => {
    expect(md.render(source)).toBe(html);
  });

  it('highlights a language it knows', () => {
    expect(md.render('```js\nconst a = 1;\n```\n')).toContain('<span class="hljs-keyword">const</span>');
  });
});
