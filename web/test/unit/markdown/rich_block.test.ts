// @vitest-environment jsdom
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { parseRichBlock, validateRichBlock, singleElement } from '../../../src/markdown/rich_block.ts';
import { isSafeReference } from '../../../src/markdown/rich_text_escaping.ts';

const validate = (html: string) => {
  const result = validateRichBlock(singleElement(html)!);
  return result.ok ? result.block : result.error;
};

const nestedLists = (levels: number): string => (levels === 0 ? '<p>x</p>' : `<ul><li>${nestedLists(levels - 1)}</li></ul>`);

describe('rich block validation', () => {
  it.each([
    ['b, i and del become strong, em and s', '<p>a <b>b</b> <i>i</i> <del>d</del></p>', { kind: 'paragraph', html: '<p>a <strong>b</strong> <em>i</em> <s>d</s></p>' }],
    ['paragraph with a class', '<p class="x">a</p>', 'invalid text block attributes'],
    ['h1', '<h1>a</h1>', 'unsupported block h1'],
    ['h3', '<h3>a</h3>', { kind: 'heading-3', html: '<h3>a</h3>' }],
    ['eight nested lists', nestedLists(8), { kind: 'bullet-list', html: nestedLists(8) }],
    ['nine nested lists', nestedLists(9), 'block depth exceeds 8'],
    ['task item without state', '<ul data-tiru-task-list="1"><li><p>a</p></li></ul>', 'invalid task state'],
    ['task item', '<ul data-tiru-task-list="1"><li data-checked="true"><p>a</p></li></ul>', { kind: 'task-list', html: '<ul data-tiru-task-list="1"><li data-checked="true"><p>a</p></li></ul>' }],
    ['ordered task list', '<ol data-tiru-task-list="1"><li><p>a</p></li></ol>', 'invalid list attributes'],
    ['ratio with a trailing zero', '<figure data-tiru-image="1" data-tiru-ratio="1.50"><img src="a.png"></figure>', 'invalid image ratio'],
    ['ratio 1.5', '<figure data-tiru-image="1" data-tiru-ratio="1.5"><img src="a.png"></figure>', { kind: 'image', html: '<figure data-tiru-image="1" data-tiru-ratio="1.5"><img src="a.png"></figure>' }],
    ['ratio 0', '<figure data-tiru-image="1" data-tiru-ratio="0"><img src="a.png"></figure>', 'invalid image ratio'],
    ['ratio 100', '<figure data-tiru-image="1" data-tiru-ratio="100"><img src="a.png"></figure>', { kind: 'image', html: '<figure data-tiru-image="1" data-tiru-ratio="100"><img src="a.png"></figure>' }],
    ['ratio 100.5', '<figure data-tiru-image="1" data-tiru-ratio="100.5"><img src="a.png"></figure>', 'invalid image ratio'],
    ['javascript image', '<figure data-tiru-image="1"><img src="javascript:alert(1)"></figure>', 'unsafe image source'],
    ['svg data image', '<figure data-tiru-image="1"><img src="data:image/svg+xml;base64,PHN2Zz4="></figure>', 'unsafe image source'],
    ['png data image', '<figure data-tiru-image="1"><img src="data:image/png;base64,iVBORw0KGgo="></figure>', { kind: 'image', html: '<figure data-tiru-image="1"><img src="data:image/png;base64,iVBORw0KGgo="></figure>' }],
    ['png data URI as a link', '<p><a href="data:image/png;base64,iVBORw0KGgo=">x</a></p>', 'invalid inline content'],
    ['math span keeps the text of a b', '<p><span data-tiru-math="inline">x<b>+y</b></span></p>', { kind: 'paragraph', html: '<p><span data-tiru-math="inline">x+y</span></p>' }],
    ['comment in a paragraph', '<p>a<!-- c --></p>', 'invalid inline content'],
    ['comment in a list', '<ul><!-- c --><li><p>a</p></li></ul>', 'invalid list items'],
    ['text directly in a list', '<ul>x<li><p>a</p></li></ul>', 'invalid list items'],
    ['bare text in a list item', '<ul><li>a</li></ul>', 'empty list item'],
    ['bare text in a quote', '<blockquote>a</blockquote>', 'invalid quote content'],
    ['quote with a failing block', '<blockquote><h1>a</h1></blockquote>', 'invalid quote content'],
    ['callout with an unknown token', '<aside data-tiru-callout="note"><p>a</p></aside>', 'invalid callout token'],
    ['code with markup inside', '<pre><code data-language="ts">a<b>b</b></code></pre>', { kind: 'code', html: '<pre><code data-language="ts">ab</code></pre>' }],
    ['code language with a blank', '<pre><code data-language="a b">x</code></pre>', 'invalid code language'],
    ['code with a class', '<pre><code class="x">x</code></pre>', 'invalid code metadata'],
    ['rich link', '<a data-tiru-rich-link="file" href="media/a b.mp3">a</a>', { kind: 'rich-link', html: '<a data-tiru-rich-link="file" href="media/a b.mp3">a</a>' }],
    ['rich link of unknown kind', '<a data-tiru-rich-link="page" href="a">a</a>', 'invalid rich link'],
    ['math block with an element', '<div data-tiru-math="block">x<b>y</b></div>', 'invalid math block'],
    ['quotes and angle brackets escaped', '<p><a href="a" title="say &quot;hi&quot;">1 &lt; 2</a></p>', { kind: 'paragraph', html: '<p><a href="a" title="say &quot;hi&quot;">1 &lt; 2</a></p>' }],
    ['controlled colour inside', '<p><span data-tiru-text-color="red" style="color: #D83931">r</span></p>', { kind: 'paragraph', html: '<p><span data-tiru-text-color="red" style="color:#d83931">r</span></p>' }],
    ['hand-written style span', '<p><span style="color:red">r</span></p>', 'invalid inline content'],
    ['seventeen nested inline elements', `<p>${'<em>'.repeat(17)}x${'</em>'.repeat(17)}</p>`, 'invalid inline content'],
  ])('%s', (_name, html, expected) => {
    expect(validate(html)).toEqual(expected);
  });

  it('writes line breaks in code as character references, so a blank line cannot end the island', () => {
    const block = parseRichBlock('<pre><code>a\n\n  b</code></pre>')!;
    expect(block.html).toBe('<pre><code>a&#10;&#10;  b</code></pre>');
    expect(parseRichBlock(block.html)).toEqual(block);
  });
});

describe('safe references', () => {
  it.each([
    ['https://example.com', false, true],
    ['media/a b.png', false, true],
    ['./a.png?x=1#y', false, true],
    ['#anchor', false, true],
    ['C:/pictures/a.png', false, false],
    ['javascript:alert(1)', false, false],
    [' JAVASCRIPT:alert(1)', false, false],
    ['vbscript:x', false, false],
    ['a\u0001b', false, false],
    ['', false, false],
    ['data:image/png;base64,AAAA', true, true],
    ['data:image/png;base64,AAAA', false, false],
    ['data:image/svg+xml;base64,AAAA', true, false],
    ['FILE:///tmp/a', false, true],
  ])('%j (data images %s) is safe: %s', (value, allowData, safe) => {
    expect(isSafeReference(value, allowData)).toBe(safe);
  });
});

const text = fc.string({ unit: fc.constantFrom('a', 'Z', ' ', '&', '<', '>', '"', '\n', '\r', '中', '\\') });

describe('generated blocks', () => {
  it('read back as themselves', () => {
    fc.assert(
      fc.property(text, text, fc.constantFrom('p', 'h2', 'code', 'math'), (body, title, shape) => {
        const escape = (value: string) => value.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
        const html =
          shape === 'code' ? `<pre><code>${escape(body)}</code></pre>`
          : shape === 'math' ? `<div data-tiru-math="block">${escape(body)}</div>`
          : `<${shape}>${escape(body)}<a href="a.md" title="${escape(title)}">${escape(title)}</a></${shape}>`;
        const block = parseRichBlock(html);
        expect(block).not.toBeNull();
        expect(parseRichBlock(block!.html)).toEqual(block);
      }),
    );
  });

  it('mutated HTML never throws', () => {
    fc.assert(
      fc.property(fc.string(), fc.nat(), (noise, at) => {
        const base = '<ul data-tiru-task-list="1"><li data-checked="true"><p>a <b>b</b></p></li></ul>';
        const position = at % (base.length + 1);
        expect(() => parseRichBlock(base.slice(0, position) + noise + base.slice(position))).not.toThrow();
      }),
    );
  });
});
