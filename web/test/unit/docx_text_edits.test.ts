import { describe, expect, test } from 'vitest';
import { wordParagraphs } from '../../src/views/docx/docx_paragraphs';
import { applyTextEdits, type DocxTextEdit } from '../../src/views/docx/docx_text_edits';
import { editableMembers } from '../../src/views/docx/docx_editing';
import { documentXml } from '../support/docx_files';

const run = (text: string, properties = '') => `<w:r>${properties ? `<w:rPr>${properties}</w:rPr>` : ''}<w:t>${text}</w:t></w:r>`;
const p = (...runs: string[]) => `<w:p>${runs.join('')}</w:p>`;
const boxed = (inner: string) =>
  `<w:r><w:drawing><wps:wsp><wps:txbx><w:txbxContent>${inner}</w:txbxContent></wps:txbx></wps:wsp></w:drawing></w:r>`;

const edit = (original: string, replacement: string, more: Partial<DocxTextEdit> = {}): DocxTextEdit => ({
  original,
  replacement,
  occurrence: 0,
  before: '',
  after: '',
  ...more,
});

// The body after the edits, or the failure count when any edit failed.
function edited(body: string, edits: DocxTextEdit[]): string | { failed: number } {
  const members = new Map([['word/document.xml', documentXml(body)]]);
  const outcome = applyTextEdits(members, edits);
  if (outcome.failed > 0) return { failed: outcome.failed };
  const xml = outcome.members.get('word/document.xml')!;
  return xml.slice(xml.indexOf('<w:body>') + 8, xml.indexOf('</w:body>'));
}

describe('text edits written back into the XML', () => {
  test.each<[string, string, DocxTextEdit[], string | { failed: number }]>([
    ['one run', p(run('Hello world')), [edit('Hello world', 'Hello there')], p(run('Hello there'))],
    [
      'the same word twice in one paragraph, both changed',
      p(run('cat')) + p(run('a cat and a cat')),
      [edit('a cat and a cat', 'a dog and a cat', { occurrence: 0 })],
      p(run('cat')) + p(run('a dog and a cat')),
    ],
    [
      'an edit across three runs keeps each run and its formatting; extra text lands in the last',
      p(run('ab', '<w:b/>'), run('cd', '<w:i/>'), run('ef', '<w:u w:val="single"/>')),
      [edit('abcdef', 'ABCDEFGH')],
      p(run('AB', '<w:b/>'), run('CD', '<w:i/>'), run('EFGH', '<w:u w:val="single"/>')),
    ],
    ['a trailing space gets xml:space="preserve"', p(run('word')), [edit('word', 'word ')], p('<w:r><w:t xml:space="preserve">word </w:t></w:r>')],
    ['an existing xml:space is kept, not doubled', p('<w:r><w:t xml:space="preserve"> a</w:t></w:r>'), [edit(' a', ' b ')], p('<w:r><w:t xml:space="preserve"> b </w:t></w:r>')],
    ['a form feed fails', p(run('text')), [edit('text', 'te\fxt')], { failed: 1 }],
    ['another C0 control fails', p(run('text')), [edit('text', 'te\u0001xt')], { failed: 1 }],
    ['an empty original fails', p(run('text')), [edit('', 'x')], { failed: 1 }],
    ['a text found nowhere fails', p(run('text')), [edit('missing', 'x')], { failed: 1 }],
    ['a paragraph property block before the text', p('<w:pPr><w:jc w:val="center"/></w:pPr>', run('centred')), [edit('centred', 'middle')], p('<w:pPr><w:jc w:val="center"/></w:pPr>', run('middle'))],
    [
      'the same words in a text box and in the outer paragraph: the outer one changes',
      p(run('Same words'), boxed(p(run('Same words')))),
      [edit('Same words', 'Outer changed', { occurrence: 0 })],
      p(run('Outer changed'), boxed(p(run('Same words')))),
    ],
    [
      'the same words in a text box and in the outer paragraph: the box changes',
      p(run('Same words'), boxed(p(run('Same words')))),
      [edit('Same words', 'Box changed', { occurrence: 1 })],
      p(run('Same words'), boxed(p(run('Box changed')))),
    ],
    [
      'the outer text around a text box is one text; the box is untouched',
      p(run('before '), boxed(p(run('inside'))), run('after')),
      [edit('before after', 'start, end')],
      p('<w:r><w:t xml:space="preserve">start, </w:t></w:r>', boxed(p(run('inside'))), run('end')),
    ],
    [
      'the box text is no part of the outer paragraph',
      p(run('before '), boxed(p(run('inside'))), run('after')),
      [edit('after', 'later')],
      p(run('before '), boxed(p(run('inside'))), run('later')),
    ],
    [
      'a text box in alternative content: the choice and its fallback copy both change',
      p(`<w:r><mc:AlternateContent><mc:Choice Requires="wps">${boxed(p(run('Datum plane')))}</mc:Choice><mc:Fallback>${boxed(p(run('Datum plane')))}</mc:Fallback></mc:AlternateContent></w:r>`),
      [edit('Datum plane', 'Data plane')],
      p(`<w:r><mc:AlternateContent><mc:Choice Requires="wps">${boxed(p(run('Data plane')))}</mc:Choice><mc:Fallback>${boxed(p(run('Data plane')))}</mc:Fallback></mc:AlternateContent></w:r>`),
    ],
    [
      'a fallback copy is no second occurrence of its text',
      p(`<w:r><mc:AlternateContent><mc:Choice>${boxed(p(run('Same')))}</mc:Choice><mc:Fallback>${boxed(p(run('Same')))}</mc:Fallback></mc:AlternateContent></w:r>`) + p(run('Same')),
      [edit('Same', 'Other', { occurrence: 1 })],
      p(`<w:r><mc:AlternateContent><mc:Choice>${boxed(p(run('Same')))}</mc:Choice><mc:Fallback>${boxed(p(run('Same')))}</mc:Fallback></mc:AlternateContent></w:r>`) + p(run('Other')),
    ],
    ['"&", "<" and ">" in both texts', p(run('a &lt;b&gt; &amp; c')), [edit('a <b> & c', 'x > y & <z>')], p(run('x &gt; y &amp; &lt;z&gt;'))],
    ['an original stored as a numeric reference', p(run('caf&#233; &#x26; co')), [edit('café & co', 'tea & co')], p(run('tea &amp; co'))],
    ['a character outside the BMP is never cut', p(run('ab', '<w:b/>'), run('cd')), [edit('abcd', '😀😀x')], p(run('😀😀', '<w:b/>'), run('x'))],
    ['an empty text element is left alone', p('<w:r><w:t/></w:r>', run('old')), [edit('old', 'new')], p('<w:r><w:t/></w:r>', run('new'))],
    [
      'several edits in one member: each sees where the earlier ones moved the text',
      p(run('alpha'), run(' beta')) + p(run('gamma')) + p(run('delta')),
      [edit('delta', 'd'), edit('alpha', 'a much longer alpha'), edit(' beta', ' b'), edit('gamma', 'g &amp; g')],
      p(run('a much longer alpha'), '<w:r><w:t xml:space="preserve"> b</w:t></w:r>') + p(run('g &amp;amp; g')) + p(run('d')),
    ],
    ['a split paragraph is refused whole', p(run('one two')), [edit('one two', 'one'), edit('three', 'two')], { failed: 1 }],
  ])('%s', (_name, body, edits, expected) => {
    expect(edited(body, edits)).toEqual(expected);
  });

  test('two edits of the same text in one paragraph, by occurrence from the highest down', () => {
    const body = p(run('x')) + p(run('x'), run(' and '), run('x'));
    const edits = [edit('x', 'first', { occurrence: 0 }), edit('x', 'third', { occurrence: 2 })];
    expect(edited(body, edits)).toBe(p(run('first')) + p(run('x'), run(' and '), run('third')));
  });

  test('the neighbouring texts choose between equal matches', () => {
    const body = p(run('Total: 5')) + p(run('Sum: 5'));
    expect(edited(body, [edit('5', '6', { before: 'Sum: ', occurrence: 0 })])).toBe(p(run('Total: 5')) + p(run('Sum: 6')));
  });

  test('headers, footers and notes are searched after the document, by name', () => {
    expect(
      editableMembers(['word/footer2.xml', 'word/styles.xml', 'word/footnotes.xml', 'word/header10.xml', 'word/document.xml', 'word/header1.xml', 'word/footer1.xml']),
    ).toEqual(['word/document.xml', 'word/header1.xml', 'word/header10.xml', 'word/footer1.xml', 'word/footer2.xml', 'word/footnotes.xml']);
    const members = new Map([
      ['word/document.xml', documentXml(p(run('body')))],
      ['word/header1.xml', `<w:hdr xmlns:w="x">${p(run('Header'))}</w:hdr>`],
    ]);
    const outcome = applyTextEdits(members, [edit('Header', 'Heading')]);
    expect(outcome.members.get('word/header1.xml')).toContain('<w:t>Heading</w:t>');
    expect(outcome.members.get('word/document.xml')).toBe(members.get('word/document.xml'));
  });
});

describe('paragraphs of a member', () => {
  test.each([
    ['a comment with markup inside is skipped', `<w:p><!-- <w:t>no</w:t> --><w:r><w:t>yes</w:t></w:r></w:p>`, ['yes']],
    ['an attribute value holding ">" does not end its tag', `<w:p w:x="a>b"><w:r><w:t>ok</w:t></w:r></w:p>`, ['ok']],
    ['a nested paragraph is a candidate of its own, listed after its parent', p(run('out'), boxed(p(run('in')))), ['out', 'in']],
    ['an empty paragraph element', '<w:p/>', ['']],
    ['deleted text is not visible text', `<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del>${run('kept')}</w:p>`, ['kept']],
  ])('%s', (_name, body, texts) => {
    expect(wordParagraphs(documentXml(body)).map((paragraph) => paragraph.text)).toEqual(texts);
  });

  test('another prefix bound to the Word namespace', () => {
    const xml = `<x:document xmlns:x="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><x:body><x:p><x:r><x:t>pfx</x:t></x:r></x:p></x:body></x:document>`;
    expect(wordParagraphs(xml).map((paragraph) => paragraph.text)).toEqual(['pfx']);
  });

  test.each([
    ['an unclosed paragraph', '<w:p><w:r><w:t>x</w:t></w:r>'],
    ['an unclosed text element', '<w:p><w:r><w:t>x'],
    ['an unclosed comment', '<w:p><!-- x'],
  ])('%s fails as invalid XML', (_name, body) => {
    expect(() => wordParagraphs(body)).toThrow('invalid DOCX XML');
  });
});
