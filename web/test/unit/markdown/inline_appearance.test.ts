import { describe, expect, it } from 'vitest';
import { checkAlignedParagraphs, writeAlignedParagraph } from '../../../src/markdown/aligned_paragraphs.ts';
import { checkControlledInline, controlledOpen, parseControlledTag } from '../../../src/markdown/controlled_tags.ts';

const red = '<span data-tiru-text-color="red" style="color:#d83931">';
const redBackground = '<span data-tiru-background-color="red" style="background-color:#fde2e2">';
const underline = '<u data-tiru-format="underline">';

describe('controlled opening tags', () => {
  it.each([
    ['canonical underline', underline, 'underline'],
    ['underline value in another case', '<u data-tiru-format="UNDERLINE">', 'underline'],
    ['red text with spaces and upper-case digits', '<span data-tiru-text-color="red" style="color: #D83931">', 'text-color'],
    ['single-quoted values', "<span data-tiru-text-color='red' style='color:#d83931'>", 'text-color'],
    ['background', redBackground, 'background-color'],
    ['style ending in a semicolon', '<span data-tiru-text-color="red" style="color:#d83931;">', null],
    ['extra class attribute', '<span data-tiru-text-color="red" style="color:#d83931" class="x">', null],
    ['colour of another token', '<span data-tiru-text-color="red" style="color:#245bdb">', null],
    ['unknown token', '<span data-tiru-text-color="crimson" style="color:#d83931">', null],
    ['unquoted value', '<u data-tiru-format=underline>', null],
    ['repeated attribute', '<u data-tiru-format="underline" data-tiru-format="underline">', null],
    ['self-closing', '<u data-tiru-format="underline"/>', null],
    ['another element', '<b data-tiru-format="underline">', null],
  ])('%s', (_name, tag, kind) => {
    expect(parseControlledTag(tag)?.kind ?? null).toBe(kind);
  });

  it('a colour without a token is a programming error', () => {
    expect(() => controlledOpen('text-color')).toThrow('text-color requires a controlled color token');
  });
});

describe('checking the inline HTML of a text', () => {
  it.each([
    ['plain text', 'just *text*', { hasHtml: false, controlled: true }],
    ['underline around text colour', `${underline}${red}x</span></u>`, { hasHtml: true, controlled: true }],
    ['background around underline', `${redBackground}${underline}x</u></span>`, { hasHtml: true, controlled: false }],
    ['same kind nested', `${red}${red}x</span></span>`, { hasHtml: true, controlled: false }],
    ['closed after a blank line', `${red}one\n\ntwo</span>`, { hasHtml: true, controlled: false }],
    ['closed on the next line', `${red}one\ntwo</span>`, { hasHtml: true, controlled: true }],
    ['a comment', 'a <!-- note --> b', { hasHtml: true, controlled: false }],
    ['a mark element', 'a <mark>b</mark>', { hasHtml: true, controlled: false }],
    ['left open', `${underline}x`, { hasHtml: true, controlled: false }],
    ['wrong closing tag', `${underline}x</span>`, { hasHtml: true, controlled: false }],
  ])('%s', (_name, text, expected) => {
    expect(checkControlledInline(text)).toEqual(expected);
  });
});

describe('aligned paragraphs', () => {
  it('the editor form reads back as the paragraph', () => {
    const written = writeAlignedParagraph('center', 'Hi');
    expect(written).toBe('<div data-tiru-align="center">\n\nHi\n\n</div>');
    expect(checkAlignedParagraphs(`Before\n\n${written}\n\nAfter`)).toEqual({ ok: true, text: 'Before\n\nHi\n\nAfter' });
  });

  it.each([
    ['no blank line inside', '<div data-tiru-align="right">\nHi\n</div>', false],
    ['an unknown alignment', '<div data-tiru-align="left">\n\nHi\n\n</div>', false],
    ['a stray closing div', 'text </div>', false],
    ['CRLF lines', '<div data-tiru-align="right">\r\n\r\nHi\r\n\r\n</div>', true],
  ])('%s', (_name, text, ok) => {
    expect(checkAlignedParagraphs(text).ok).toBe(ok);
  });
});
