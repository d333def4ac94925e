import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { fixEditorOutput } from '../../../src/markdown/editor_output_fixes.ts';
import { splitFrontMatter } from '../../../src/markdown/front_matter.ts';
import { fromEditorImages, toEditorImages } from '../../../src/markdown/image_ratio_lines.ts';
import { localReferenceResolver } from '../../../src/markdown/local_reference_resolver.ts';
import { segmentMarkdown } from '../../../src/markdown/markdown_blocks.ts';
import { mergeEdited } from '../../../src/markdown/merge_edited.ts';
import { RoundTripSession } from '../../../src/markdown/round_trip_session.ts';

describe('front matter', () => {
  it.each([
    ['unclosed ---', '---\na: 1\nbody\n', null, '---\na: 1\nbody\n'],
    ['--- closed by ...', '---\na: 1\n...\nbody\n', { format: 'yaml', raw: 'a: 1' }, 'body\n'],
    ['+++ closed by ...', '+++\na = 1\n...\nbody\n', null, '+++\na = 1\n...\nbody\n'],
    ['TOML', '+++\na = 1\n+++\n\nbody', { format: 'toml', raw: 'a = 1' }, 'body'],
    ['CRLF and a byte-order mark', '\uFEFF---\r\na: 1\r\n---\r\nbody\r\n', { format: 'yaml', raw: 'a: 1' }, 'body\n'],
    ['nothing after the fence', '---\na: 1\n---', { format: 'yaml', raw: 'a: 1' }, ''],
    ['a byte-order mark without front matter', '\uFEFF# T\n', null, '# T\n'],
  ])('%s', (_name, text, frontMatter, body) => {
    const split = splitFrontMatter(text);
    expect(split.frontMatter).toEqual(frontMatter);
    expect(split.body).toBe(body);
  });
});

describe('block segmentation', () => {
  it('text and gaps join to the input, whatever the line endings', () => {
    for (const ending of ['\n', '\r\n', '\r']) {
      const text = ['[x]: /u', '# H', 'Para', 'graph', '', '- a', '- b', '', '', '```', 'code', '```'].join(ending);
      const blocks = segmentMarkdown(text);
      expect(blocks.map((block) => block.text + block.gap).join('')).toBe(text);
      expect(blocks.map((block) => [block.kind, block.start, block.end])).toEqual([['heading', 1, 2], ['paragraph', 2, 4], ['list', 5, 9], ['fence', 9, 12]]);
    }
  });

  it('joins an image-ratio comment to its image paragraph', () => {
    expect(segmentMarkdown('![a](b.png)\n<!-- tiru:image-ratio=1.50 -->\n\nNext').map((block) => block.kind)).toEqual(['paragraph', 'paragraph']);
  });

  it.each([
    ['empty text', '', []],
    ['only blank lines', '\n\n', ['other']],
  ])('%s', (_name, text, kinds) => {
    expect(segmentMarkdown(text).map((block) => block.kind)).toEqual(kinds);
  });
});

// Each case: the file, the editor's first serialisation, the editor's later one, the result.
describe('merging edits into the file text', () => {
  it.each([
    ['list markers and indentation kept when a paragraph changes', '* one\n  * two\n\nOld text\n', '- one\n    - two\n\nOld text\n', '- one\n    - two\n\nNew text\n', '* one\n  * two\n\nNew text\n'],
    ['a table with odd padding kept', '|a|  b |\n|-|--|\n|1|2|\n\nPara\n', '| a | b |\n| - | - |\n| 1 | 2 |\n\nPara\n', '| a | b |\n| - | - |\n| 1 | 2 |\n\nEdited\n', '|a|  b |\n|-|--|\n|1|2|\n\nEdited\n'],
    ['two identical paragraphs each keep their bytes', 'Same  \n\nMid\n\nSame  \n', 'Same\n\nMid\n\nSame\n', 'Same\n\nMid 2\n\nSame\n', 'Same  \n\nMid 2\n\nSame  \n'],
    // No blank line is added between untouched blocks that the file writes without one.
    ['untouched neighbours without a blank line', '# H\nText\n\nLast\n', '# H\n\nText\n\nLast\n', '# H\n\nText\n\nLast edited\n', '# H\nText\n\nLast edited\n'],
    // A link reference definition in an edited block's gap survives.
    ['reference definitions after an edited block', 'See [t][ref].\n\n[ref]: https://x.test\n\nEnd\n', 'See [t](https://x.test).\n\nEnd\n', 'See [t](https://x.test) now.\n\nEnd\n', 'See [t](https://x.test) now.\n\n[ref]: https://x.test\n\nEnd\n'],
    ['reference definitions before an edited first block', '[r]: /u\n\nSee [x][r].\n\nEnd\n', 'See [x](/u).\n\nEnd\n', 'See [x](/u) now.\n\nEnd\n', '[r]: /u\n\nSee [x](/u) now.\n\nEnd\n'],
    ['reference definitions after a deleted block', 'Gone [t][ref].\n\n[ref]: /u\n\nEnd\n', 'Gone [t](/u).\n\nEnd\n', 'End\n', '[ref]: /u\n\nEnd\n'],
    // Re-spelled syntax still pairs with the file's block.
    ['a reference link re-spelled inline', '[t][ref]\n\n[ref]: /u\n\nOld\n', '[t](/u)\n\nOld\n', '[t](/u)\n\nNew\n', '[t][ref]\n\n[ref]: /u\n\nNew\n'],
    // Bare addresses come back as autolinks: their tags must not set the words apart.
    ['a bare web address re-spelled as an autolink', 'Fork of https://x.test/p. It\nadds:\n * one\n * two\n', 'Fork of <https://x.test/p>. It\nadds:\n\n- one\n- two\n', 'Fork of <https://x.test/p>. It\nadds:\n\n- one!\n- two\n', 'Fork of https://x.test/p. It\nadds:\n\n- one!\n- two\n'],
    ['a bare mail address re-spelled as an autolink', '# H\n\nOld\n\nBy A (a@x.test).\n', '# H\n\nOld\n\nBy A (<a@x.test>).\n', '# H\n\nNew\n\nBy A (<a@x.test>).\n', '# H\n\nNew\n\nBy A (a@x.test).\n'],
    ['an escaped bracket around a mail address', 'Old\n\nBy A &lt;a@x.test&gt;\n', 'Old\n\nBy A <<a@x.test>>\n', 'New\n\nBy A <<a@x.test>>\n', 'New\n\nBy A &lt;a@x.test&gt;\n'],
    ['indented code re-spelled as a fence', '    code line\n\nOld\n', '```\ncode line\n```\n\nOld\n', '```\ncode line\n```\n\nNew\n', '    code line\n\nOld\n'.replace('Old', 'New')],
    // Blocks that differ only in punctuation, or in CJK letters, do not pair: the editor's
    // extra block must not take another block's bytes.
    ['punctuation-only differences', 'a. b\n', 'a, b\n\na. b\n', 'a, b\n\na. b\n\nc\n', 'a, b\n\na. b\n\nc\n'],
    ['CJK text signs by its own letters', '中文一\n\n中文二\n', '中文零\n\n中文一\n\n中文二\n', '中文零\n\n中文一\n\n中文二改\n', '中文零\n\n中文一\n\n中文二改\n'],
    // Lone CR files keep their blocks aligned; CRLF files get CRLF in new pieces.
    ['lone CR line endings', '# H\r\rOld\r\rEnd\r', '# H\n\nOld\n\nEnd\n', '# H\n\nNew\n\nEnd\n', '# H\r\rNew\r\rEnd\r'],
    ['CRLF line endings', '# H\r\n\r\nOld\r\n', '# H\n\nOld\n', '# H\n\nNew\nline\n', '# H\r\n\r\nNew\r\nline\r\n'],
    // A CR LF pair is one line break: the edited heading must not join the paragraph.
    ['an edited block right after a CRLF paragraph', 'Para\r\n# H\r\n', 'Para\n\n# H\n', 'Para\n\nNew text\n', 'Para\r\n\r\nNew text\r\n'],
    ['front matter kept verbatim with CRLF', '---\r\nt: 1\r\n---\r\n\r\nOld\r\n', 'Old\n', 'New\n', '---\r\nt: 1\r\n---\r\n\r\nNew\r\n'],
  ])('%s', (_name, file, baseline, edited, expected) => {
    expect(mergeEdited(file, baseline, edited).markdown).toBe(expected);
  });

  it('an unchanged serialisation gives the file text back', () => {
    expect(mergeEdited('x\r\n', 'x\n', 'x\n')).toEqual({ markdown: 'x\r\n', changedBlocks: 0, rewrittenRisks: [] });
  });

  it('deleting a block that holds a footnote reports the risk', () => {
    const result = mergeEdited('Text[^1]\n\nEnd\n\n[^1]: note\n', 'Text\n\nEnd\n\n', 'End\n');
    expect(result.rewrittenRisks).toContain('footnotes');
  });
});

describe('merging generated text', () => {
  const markdownish = fc.string({ unit: fc.constantFrom('#', ' ', '\n', '\r', '>', '-', '*', '`', '[', ']', '(', ')', ':', '<', '!', '|', 'a', '中', '$', '^') });
  it('never throws and keeps the file when nothing changed', () => {
    fc.assert(
      fc.property(markdownish, markdownish, markdownish, (file, baseline, edited) => {
        expect(mergeEdited(file, baseline, baseline).markdown).toBe(file);
        const merged = mergeEdited(file, baseline, edited);
        expect(typeof merged.markdown).toBe('string');
      }),
      { numRuns: 300 },
    );
  });
});

describe('the round-trip session', () => {
  it('publishes only changes, after the baseline exists', () => {
    const session = new RoundTripSession('* a\n\nold\n');
    expect(session.next('- a\n\nnew\n')).toEqual({ publish: false, markdown: '* a\n\nold\n' });
    expect(session.markReady('- a\n\nold\n')).toEqual({ publish: true, markdown: '* a\n\nnew\n' });
    expect(session.rewriteInfo()).toEqual({ changedBlocks: 1, rewrittenRisks: [] });
    expect(session.next('- a\n\nnew\n').publish).toBe(false);
    expect(session.next('- a\n\nold\n')).toEqual({ publish: true, markdown: '* a\n\nold\n' });
    expect(session.rewriteInfo()).toEqual({ changedBlocks: 0, rewrittenRisks: [] });
    expect(session.registerExact('- a\n\n```js\n```\n', '* a\n\n```js\n```\n')).toEqual({ publish: true, markdown: '* a\n\n```js\n```\n' });
  });

  it('keeps an exact text through the next unrelated edit', () => {
    const session = new RoundTripSession('~~~js\nx\n~~~\n\n* a\n');
    session.markReady('```js\nx\n```\n\n- a\n');
    expect(session.registerExact('```ts\nx\n```\n\n- a\n', '~~~ts\nx\n~~~\n\n* a\n').markdown).toBe('~~~ts\nx\n~~~\n\n* a\n');
    expect(session.next('```ts\nx\n```\n\n- a\n\nb\n').markdown).toBe('~~~ts\nx\n~~~\n\n* a\n\nb\n');
    expect(session.next('```ts\nx\n```\n\n- a\n')).toEqual({ publish: true, markdown: '~~~ts\nx\n~~~\n\n* a\n' });
  });
});

describe('image-ratio lines', () => {
  it.each([
    ['a ratio comment inside a quote', '> ![cap](a.png)\n> <!-- tiru:image-ratio=1.50 -->\n', '> ![1.50](a.png "cap")\n'],
    ['a plain image', 'x\n\n![cat](<c d.png> "t")\n', 'x\n\n![1.00](<c d.png> "cat")\n'],
    ['a numeric ratio-like alt stays', '![2](c.png)\n', '![2](c.png)\n'],
    // A year as alt text is a caption, not a ratio.
    ['a year as alt text', '![2024](c.png)\n', '![1.00](c.png "2024")\n'],
  ])('to the editor: %s', (_name, disk, editor) => {
    expect(toEditorImages(disk)).toBe(editor);
  });

  it.each([
    ['a ratio inside a quote', '> ![1.50](a.png "cap")\n', '> ![cap](a.png)\n> <!-- tiru:image-ratio=1.50 -->\n'],
    ['an empty source disappears with a doubled blank line', 'a\n\n![1.00]()\n<!-- tiru:image-ratio=1.00 -->\n\nb\n', 'a\n\nb\n'],
    ['a year as alt text stays', '![2024](c.png)\n', '![2024](c.png)\n'],
    ['caption escaping', '![2](a.png "x [y] \\"z\\"")\n', '![x \\[y\\] "z"](a.png)\n<!-- tiru:image-ratio=2.00 -->\n'],
    ['a bitmap data URI', '![1.10](data:image/bmp;base64,Qk0=)\n', '![](data:image/bmp;base64,Qk0=)\n<!-- tiru:image-ratio=1.10 -->\n'],
    ['an SVG data URI', '![1.10](data:image/svg+xml;base64,PHN2Zz4=)\n', '![](data:image/svg+xml;base64,PHN2Zz4=)\n<!-- tiru:image-ratio=1.10 -->\n'],
  ])('to disk: %s', (_name, editor, disk) => {
    expect(fromEditorImages(editor)).toBe(disk);
  });

  it('disk to editor and back keeps the caption and the ratio', () => {
    const disk = '![A cat](cat.png)\n<!-- tiru:image-ratio=1.33 -->\n';
    expect(fromEditorImages(toEditorImages(disk))).toBe(disk);
    const long = `![x](data:image/png;base64,${'A'.repeat(5000)})\n`;
    expect(fromEditorImages(toEditorImages(long))).toBe(`![x](data:image/png;base64,${'A'.repeat(5000)})\n<!-- tiru:image-ratio=1.00 -->\n`);
  });
});

describe('repairs of the editor output', () => {
  it('drops the escape before an alert marker and moves ratios into comments', () => {
    expect(fixEditorOutput('> \\[!NOTE]\n> text\n\n\\[!TIP] stays\n\n![1.50](a.png "cap")\n')).toBe('> [!NOTE]\n> text\n\n\\[!TIP] stays\n\n![cap](a.png)\n<!-- tiru:image-ratio=1.50 -->\n');
  });

  // The editor keeps an empty paragraph after a last list, table or quote for the caret.
  it.each([
    ['a list', '- a\n- b\n', '- ax\n- b\n\n', '- ax\n- b\n'],
    ['a quote', '> q\n', '> qx\n\n', '> qx\n'],
    ['a table', '| a |\n| - |\n| 1 |\n', '| a |\n| - |\n| 2 |\n\n', '| a |\n| - |\n| 2 |\n'],
    ['a block whose follower was deleted', 'one\r\n\r\ntwo\r\n', 'one\n', 'one\r\n'],
  ])('an edited document ending in %s gets no blank line at its end', (_name, file, edited, saved) => {
    const session = new RoundTripSession(file);
    session.markReady(fixEditorOutput(`${file}\n`));
    expect(session.next(fixEditorOutput(edited)).markdown).toBe(saved);
  });
});

describe('local references', () => {
  const resolve = localReferenceResolver('/docs/notes/readme.md', (path) => `asset://localhost/${encodeURIComponent(path)}`);
  it.each([
    ['img/a b.png?v=2#top', 'asset://localhost/%2Fdocs%2Fnotes%2Fimg%2Fa%20b.png?v=2#top'],
    ['../../../../x.png', 'asset://localhost/%2Fx.png'],
    ['https://example.com/a.png', 'https://example.com/a.png'],
    ['#section', '#section'],
    ['//cdn/x.png', '//cdn/x.png'],
    ['C:\\pics\\a.png', 'asset://localhost/C%3A%2Fpics%2Fa.png'],
    ['a%zz.png', 'asset://localhost/%2Fdocs%2Fnotes%2Fa%25zz.png'],
  ])('%s', (reference, url) => {
    expect(resolve(reference)).toBe(url);
  });

  it('a query joins a URL that already has one', () => {
    const withQuery = localReferenceResolver('C:\\d\\x.md', (path) => `http://127.0.0.1/f?p=${encodeURIComponent(path)}`);
    expect(withQuery('a.png?v=1&w=2')).toBe('http://127.0.0.1/f?p=C%3A%2Fd%2Fa.png&__tiru_query=v%3D1%26w%3D2');
    expect(localReferenceResolver('readme.md', String)('a.png')).toBe('a.png');
  });
});
