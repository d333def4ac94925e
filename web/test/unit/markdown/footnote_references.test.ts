import markdownIt from 'markdown-it';
import { describe, expect, it } from 'vitest';
import { extractFootnoteDefinitions } from '../../../src/markdown/footnote_definitions.ts';
import { footnoteEnvironment, footnoteReferenceRule, numberedLabels } from '../../../src/markdown/footnote_references.ts';

const md = markdownIt().use(footnoteReferenceRule);
const ref = (id: string, number: number) => `<sup class="footnote-ref" id="${id}"><a href="#fn-${number}" role="doc-noteref">${number}</a></sup>`;

describe('footnote references', () => {
  it('number labels by first reference and count each occurrence; unknown labels stay text', () => {
    const { body, definitions } = extractFootnoteDefinitions('One[^b] two[^a] again[^b] none[^x].\n\n[^a]: A\n[^b]: B\n[^c]: never used');
    const footnotes = footnoteEnvironment(definitions);
    expect(md.render(body, { footnotes })).toBe(`<p>One${ref('fnref-1', 1)} two${ref('fnref-2', 2)} again${ref('fnref-1-2', 1)} none[^x].</p>\n`);
    expect(numberedLabels(footnotes)).toEqual(['b', 'a', 'c']);
    expect(Object.fromEntries(footnotes.referenceCounts)).toEqual({ b: 2, a: 1 });
  });
});
