import markdownIt from 'markdown-it';
import { describe, expect, it } from 'vitest';
import { mathRules } from '../../../src/markdown/math_rules.ts';

const md = markdownIt({ html: true }).use(mathRules);
const inline = (tex: string) => `<span class="md-math md-math-inline" data-md-math="${tex}"></span>`;
const block = (tex: string) => `<div class="md-math md-math-block" data-md-math="${tex}" data-display="true"></div>\n`;

describe('dollar mathematics', () => {
  it.each([
    ['a letter between single dollars', 'area $x$ here', `<p>area ${inline('x')} here</p>\n`],
    ['a blank after the opening dollar', 'costs $ 5 and $6', '<p>costs $ 5 and $6</p>\n'],
    ['a blank before the closing dollar', 'from $5 to $', '<p>from $5 to $</p>\n'],
    ['an escaped dollar inside', '$a\\$b$', `<p>${inline('a\\$b')}</p>\n`],
    ['markup-like TeX is escaped', '$a<b$', `<p>${inline('a&lt;b')}</p>\n`],
    ['a one-line display block', '$$ E = mc^2 $$', block('E = mc^2')],
    ['a display block over lines', '$$\n\\frac{a}{b}\n$$\nafter', `${block('\\frac{a}{b}')}<p>after</p>\n`],
    ['$$ without a closing line stays text', '$$\nx\ny', '<p>$$\nx\ny</p>\n'],
    ['text after the opening $$', '$$ x\ny\n$$', '<p>$$ x\ny\n$$</p>\n'],
  ])('%s', (_name, source, html) => {
    expect(md.render(source)).toBe(html);
  });
});
