// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { rendererParser } from '../../../src/markdown/markdown_renderer_parser.ts';
import { sanitiseRendered } from '../../../src/markdown/trusted_islands.ts';

function rendered(markdown: string): HTMLElement {
  const root = document.createElement('div');
  root.append(sanitiseRendered(rendererParser().render(markdown)));
  return root;
}

const FORBIDDEN = 'script, iframe, object, embed, form, style, link, meta, base';

describe('sanitised rendering', () => {
  it.each([
    ['a script tag', '<script>alert(1)</script>\n\ntext'],
    ['an event handler on raw HTML', '<img src="x.png" onerror="alert(1)">'],
    ['a javascript: link', '[click](javascript:alert(1))'],
    ['a vbscript: link in raw HTML', '<a href="vbscript:msgbox(1)">x</a>'],
    ['an iframe, object, embed and form', '<iframe src="https://x"></iframe><object data="x"></object><embed src="x"><form action="x"><input></form>'],
    ['style, link, meta and base', '<style>p{}</style><link rel="stylesheet" href="x"><meta http-equiv="refresh" content="0"><base href="https://x/">'],
    ['a hand-written style', '<span style="color:red">x</span>'],
    ['forged view markers', '<span data-tiru-view-inline="text-color:red">x</span><div data-tiru-view-block="center">y</div>'],
    ['markup in a heading', '# Title <img src=x onerror=alert(1)>'],
  ])('%s leaves nothing that runs', (_name, markdown) => {
    const root = rendered(markdown);
    expect(root.querySelector(FORBIDDEN)).toBeNull();
    const attributes = Array.from(root.querySelectorAll('*')).flatMap((element) => Array.from(element.attributes, (attribute) => attribute));
    expect(attributes.filter((attribute) => /^on/i.test(attribute.name) || attribute.name === 'style' || attribute.name.startsWith('data-tiru-view'))).toEqual([]);
    expect(root.querySelectorAll('[href^="javascript:" i], [href^="vbscript:" i]')).toHaveLength(0);
  });

  it('a controlled red span keeps its colour; a data-URI image of png stays', () => {
    const root = rendered('<span data-tiru-text-color="red" style="color:#d83931">red</span> ![p](data:image/png;base64,iVBORw0KGgo=)');
    expect(root.querySelector('span')!.getAttribute('style')).toBe('color: rgb(216, 57, 49);');
    expect(root.querySelector('img')!.getAttribute('src')).toBe('data:image/png;base64,iVBORw0KGgo=');
  });

  it('valid islands get their widths, backgrounds and alignment back', () => {
    const table = '<table data-tiru-table="1">\n  <colgroup>\n    <col data-tiru-width="7000">\n    <col data-tiru-width="3000">\n  </colgroup>\n  <thead>\n    <tr><th><p>a</p></th><th data-tiru-cell-bg="sky"><p>b</p></th></tr>\n  </thead>\n  <tbody>\n    <tr><td><p>1</p></td><td><p>2</p></td></tr>\n  </tbody>\n</table>';
    const root = rendered(`${table}\n\n<div data-tiru-align="right">\n\nHi\n\n</div>\n`);
    expect(root.querySelector('table')!.className).toBe('md-tiru-advanced-table');
    expect(Array.from(root.querySelectorAll('col'), (col) => col.getAttribute('style'))).toEqual(['width: 70%;', 'width: 30%;']);
    expect(root.querySelector('th[data-tiru-cell-bg]')!.getAttribute('style')).toBe('background-color: rgb(205, 220, 255);');
    expect(root.querySelector('div.md-tiru-aligned-paragraph')!.getAttribute('style')).toBe('text-align: right;');
  });

  it('an invalid island gets no styles', () => {
    const root = rendered('<table data-tiru-table="1"><colgroup><col data-tiru-width="5000"></colgroup><thead><tr><th><p>a</p></th></tr></thead><tbody><tr><td><p>1</p></td></tr></tbody></table>');
    expect(root.querySelector('table')!.className).toBe('');
    expect(root.querySelector('[style]')).toBeNull();
  });
});
