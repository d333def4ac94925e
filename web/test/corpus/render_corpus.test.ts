// @vitest-environment jsdom
// The sanitising renderer over Markdown nobody here wrote: no exception, and the same HTML twice.
import { describe, expect, it } from 'vitest';
import { renderMarkdown } from '../../src/markdown/render_markdown.ts';
import { commonmarkCorpus, readmeCorpus } from './markdown_corpus.ts';

describe.each([
  ['commonmark-spec', commonmarkCorpus],
  ['node_modules READMEs', readmeCorpus],
])('the %s corpus', (_corpusName, load) => {
  it('renders every document, twice to identical HTML', () => {
    const documents = load();
    expect(documents.length).toBeGreaterThan(0);
    const differing = documents.filter((document) => {
      const options = { headingIds: true, imageLoadingHints: true, openExternalLinks: true };
      return renderMarkdown(document.text, options) !== renderMarkdown(document.text, options);
    });
    expect(differing.map((document) => document.name)).toEqual([]);
  });
});
