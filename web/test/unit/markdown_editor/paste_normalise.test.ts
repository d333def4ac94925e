// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { isTrustedPaste, normalizePastedHtml } from '../../../src/markdown/editor/paste_normalise.ts';

const TABLE =
  '<table data-tiru-table="1"><colgroup><col data-tiru-width="5000"><col data-tiru-width="5000"></colgroup><thead><tr><th><p>a</p></th><th><p>b</p></th></tr></thead><tbody><tr><td><p>1</p></td><td><p>2</p></td></tr></tbody></table>';
const RED_SPAN = '<span data-tiru-text-color="red" style="color:#d83931">red</span>';

const normalised = (html: string) => normalizePastedHtml(html);
const wordItem = (list: string, level: number, marker: string, text: string) =>
  `<p class="MsoListParagraph" style="margin-left:36pt;mso-list:${list} level${level} lfo1"><!--[if !supportLists]--><span style="mso-list:Ignore">${marker}<span style="font:7pt">&nbsp;&nbsp;</span></span><!--[endif]-->${text}</p>`;

describe('trusted pastes', () => {
  it.each([
    ['a valid advanced table', TABLE, true],
    ['a controlled colour span', RED_SPAN, true],
    ['a paragraph holding a controlled underline', '<p><u data-tiru-format="underline">u</u> text</p>', true],
    ['a table the model refuses', TABLE.replace('"5000"', '"4000"'), false],
    ['plain HTML without any island', '<p>plain</p>', false],
    ['a controlled tag beside a tracking pixel and a file: link', '<u data-tiru-format="underline">u</u><img src="https://t.example/p.gif" width="1" height="1" alt=""><a href="file:///etc/passwd">x</a>', false],
    ['a controlled tag beside a form', `${RED_SPAN}<form action="https://x.example"><input name="q"></form>`, false],
    ['a valid table carrying a script', `${TABLE}<script>1</script>`, false],
  ])('%s: %s', (_name, html, trusted) => {
    expect(isTrustedPaste(html)).toBe(trusted);
  });

  it('passes a trusted paste unchanged and not degraded', () => {
    expect(normalised(TABLE)).toEqual({ html: TABLE, degraded: false });
  });

  it('normalises a forged-trust paste: no pixel, no file: link, no form', () => {
    const { html, degraded } = normalised('<u data-tiru-format="underline">u</u><img src="https://t.example/p.gif" width="1" height="1" alt="pixel"><a href="file:///etc/passwd">x</a><form><input></form>');
    expect(degraded).toBe(true);
    expect(html).toBe('<u data-tiru-format="underline">u</u>pixelx');
  });
});

describe('normalising pasted HTML', () => {
  it.each([
    ['a styled div of text becomes a paragraph', '<div style="font-size:20px">Hello</div>', '<p>Hello</p>', true],
    ['a script is removed', '<p>a</p><script>alert(1)</script>', '<p>a</p>', true],
    ['a container of blocks is unwrapped', '<section class="x"><p>a</p><h2>b</h2></section>', '<p>a</p><h2>b</h2>', true],
    ['kept tags lose their attributes', '<p class="c" id="i"><strong style="x">a</strong></p>', '<p><strong>a</strong></p>', true],
    ['clean kept tags are not degraded', '<p><em>a</em> <code>b</code></p><ul><li>c</li></ul>', '<p><em>a</em> <code>b</code></p><ul><li>c</li></ul>', false],
    ['a red span in rgb notation', '<span style="color: rgb(216, 57, 49)">r</span>', RED_SPAN.replace('red<', 'r<'), false],
    ['a red span with a font size', '<span style="color:#d83931; font-size:12px">r</span>', RED_SPAN.replace('red<', 'r<'), true],
    ['a font colour and a palette background', '<font color="#245bdb"><span style="background-color:#fff1b8">b</span></font>', '<span data-tiru-text-color="blue" style="color:#245bdb"><span data-tiru-background-color="yellow" style="background-color:#fff1b8">b</span></span>', false],
    ['a colour outside the palette is unwrapped', '<span style="color:#123456">x</span>', 'x', true],
    ['a javascript: link is unwrapped', '<p><a href="javascript:alert(1)">x</a></p>', '<p>x</p>', true],
    ['a mixed-case JavaScript: link is unwrapped', '<p><a href=" JavaScript:alert(1)">x</a></p>', '<p>x</p>', true],
    ['a protocol-relative link is unwrapped', '<p><a href="//evil.example/">x</a></p>', '<p>x</p>', true],
    ['a link keeps only its address', '<p><a href="https://a.example/" target="_blank" rel="x">a</a></p>', '<p><a href="https://a.example/">a</a></p>', true],
    ['a bookmark link keeps its title', '<p><a href="https://a.example/" title="tiru:bookmark">a</a></p>', '<p><a href="https://a.example/" title="tiru:bookmark">a</a></p>', false],
    ['a tracking pixel becomes its alt', '<p>a<img src="https://t.example/p.gif" width="1" height="1" alt=" seen "></p>', '<p>aseen</p>', true],
    ['a lazy image with an http data-src', '<p><img src="" data-src="https://img.example/a.png" alt="A"></p>', '<img data-type="image-block" src="https://img.example/a.png" caption="A">', false],
    ['a local path from outside the program stays text', '<p><img src="/home/u/a.png" alt="local"></p>', '<p>local</p>', true],
    ['a local path behind a forged editor marker', '<p data-pm-slice="0 0 []"><img src="/home/u/a.png" alt="local"></p>', '<p data-pm-slice="0 0 []">local</p>', true],
    ['a base64 png', '<img src="data:image/png;base64,AAAA">', '<img data-type="image-block" src="data:image/png;base64,AAAA">', false],
    ['an svg data image is refused', '<img src="data:image/svg+xml;base64,AAAA" alt="s">', 's', true],
    ['a ratio is kept', '<img src="https://i.example/a.png" ratio="0.5">', '<img data-type="image-block" src="https://i.example/a.png" ratio="0.5">', false],
    ['a code language from the class', '<pre class="language-TypeScript"><code>x</code></pre>', '<pre data-language="typescript"><code>x</code></pre>', true],
    ['empty paragraphs and trailing breaks go', '<p>a<br></p><p> \u200b </p>', '<p>a</p>', false],
    ['an event handler is dropped', '<p onclick="x()">a</p>', '<p>a</p>', true],
    ['a bare charset declaration is no loss', '<meta charset="utf-8"><p>a</p>', '<p>a</p>', false],
  ])('%s', (_name, html, expected, degraded) => {
    expect(normalised(html)).toEqual({ html: expected, degraded });
  });

  it('shows a local image path the editor copied in this run', () => {
    expect(normalizePastedHtml('<p data-pm-slice="0 0 []"><img src="/home/u/a.png"></p>', true)).toEqual({ html: '<img data-type="image-block" src="/home/u/a.png">', degraded: false });
  });

  it('keeps the editor\'s own island span', () => {
    const island = `<p data-pm-slice="1 1 []"><span data-type="html" data-value="${TABLE.replace(/"/g, '&quot;')}">x</span></p>`;
    const { html, degraded } = normalised(island);
    expect(degraded).toBe(false);
    expect(html).toContain('data-type="html"');
    expect(html).toContain('data-pm-slice');
  });

  it('turns Word list paragraphs into nested lists', () => {
    const html = [
      wordItem('l0', 1, '1.', 'one'),
      wordItem('l0', 2, 'a.', 'one-a'),
      wordItem('l0', 2, 'b.', 'one-b'),
      wordItem('l0', 1, '2.', 'two'),
      '<p>between</p>',
      wordItem('l1', 1, '·', 'dot'),
      wordItem('l1', 1, '（一）', 'cn'),
    ].join('\n');
    expect(normalised(html).html).toBe('<ol><li>one<ol><li>one-a</li><li>one-b</li></ol></li><li>two</li></ol>\n<p>between</p>\n<ul><li>dot</li><li>cn</li></ul>');
  });

  it.each([
    ['a number', '3.', 'ol'],
    ['a full-width parenthesis', '（3）', 'ol'],
    ['a Roman numeral', 'iv)', 'ol'],
    ['a Chinese numeral', '十、', 'ol'],
    ['a bullet', '§', 'ul'],
  ])('a Word marker with %s makes a %s', (_name, marker, list) => {
    expect(normalised(wordItem('l3', 1, marker, 'x')).html).toBe(`<${list}><li>x</li></${list}>`);
  });
});
