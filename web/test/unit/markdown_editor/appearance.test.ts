// @vitest-environment jsdom
// Underline and colour marks on the real editor: read from and written as the controlled tags.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { load, openEditor, reopened, written } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const U = '<u data-tiru-format="underline">';
const RED = '<span data-tiru-text-color="red" style="color:#d83931">';
const SKY_BG = '<span data-tiru-background-color="sky" style="background-color:#cddcff">';

const marksOf = (text: string) => {
  const found: string[] = [];
  kit.view.state.doc.descendants((node) => {
    if (node.isText && node.text === text) found.push(...node.marks.map((mark) => (mark.attrs.token ? `${mark.type.name}:${mark.attrs.token}` : mark.type.name)));
  });
  return found;
};

describe('controlled tags in the editor', () => {
  it.each([
    { name: 'underline', markdown: `a ${U}b</u> c\n`, text: 'b', marks: ['tiruUnderline'] },
    { name: 'text colour', markdown: `a ${RED}b</span> c\n`, text: 'b', marks: ['tiruTextColor:red'] },
    { name: 'all three nested', markdown: `${U}${RED}${SKY_BG}x</span></span></u>\n`, text: 'x', marks: ['tiruUnderline', 'tiruTextColor:red', 'tiruBackgroundColor:sky'] },
    // emphasis is the outer mark in the schema, so it is written outside
    { name: 'underline around emphasis', markdown: `${U}*em*</u>\n`, text: 'em', marks: ['emphasis', 'tiruUnderline'], writes: `*${U}em</u>*\n` },
  ])('$name reads as marks and writes back', ({ markdown, text, marks, writes }) => {
    load(kit, markdown);
    expect(marksOf(text).sort()).toEqual([...marks].sort());
    expect(written(kit)).toBe(writes ?? markdown);
    expect(reopened(kit)).toBe(writes ?? markdown);
  });

  it.each([
    { name: 'a closing tag that does not match', markdown: `${U}x</span>\n` },
    { name: 'an unclosed tag', markdown: `${RED}x\n` },
    { name: 'a span with an extra attribute', markdown: '<span class="c" data-tiru-text-color="red" style="color:#d83931">x</span>\n' },
  ])('$name stays raw HTML, unchanged', ({ markdown }) => {
    load(kit, markdown);
    expect(marksOf('x')).toEqual([]);
    expect(written(kit)).toBe(markdown);
  });
});
