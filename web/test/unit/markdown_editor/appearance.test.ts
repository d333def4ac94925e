// @vitest-environment jsdom
// Underline and colour marks on the real editor: read from and written as the controlled tags,
// applied by the appearance commands, the highlight toggle and the format brush.
import { NodeSelection, TextSelection } from '@milkdown/kit/prose/state';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { applyFormat, formatState, type FormatCommand } from '../../../src/markdown/editor/appearance_commands.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { EDITOR_BRUSH_EVENT, EDITOR_COMMAND_EVENT } from '../../../src/markdown/editor/format_brush.ts';
import { load, openEditor, reopened, textPosition, written } from './editor_dom.ts';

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

const select = (from: string, to: string = from) => {
  const { doc } = kit.view.state;
  const start = textPosition(doc, from);
  const end = textPosition(doc, to) + to.length;
  kit.view.dispatch(kit.view.state.tr.setSelection(TextSelection.create(doc, start, end)));
};
const format = (command: FormatCommand) => {
  const tr = applyFormat(kit.view.state, command);
  if (tr) kit.view.dispatch(tr);
  return tr !== null;
};

describe('appearance commands over the selection', () => {
  it.each([
    { name: 'underline with one word underlined removes it from all', markdown: `one ${U}two</u> three\n`, command: { id: 'underline' }, writes: 'one two three\n' },
    { name: 'underline with none underlined adds it to all', markdown: 'one two three\n', command: { id: 'underline' }, writes: `${U}one two three</u>\n` },
    { name: 'a text colour without a token clears a partly red selection', markdown: `one ${RED}two</span> three\n`, command: { id: 'text-color' }, writes: 'one two three\n' },
    { name: 'a text colour replaces another', markdown: `one ${RED}two</span> three\n`, command: { id: 'text-color', token: 'blue' }, writes: '<span data-tiru-text-color="blue" style="color:#245bdb">one two three</span>\n' },
    { name: 'clearing the format keeps bold', markdown: `**${U}one two three</u>**\n`, command: { id: 'clear-format' }, writes: '**one two three**\n' },
    { name: 'restoring colours keeps underline', markdown: `${U}${RED}one two three</span></u>\n`, command: { id: 'restore-colors' }, writes: `${U}one two three</u>\n` },
  ] as const)('$name', ({ markdown, command, writes }) => {
    load(kit, markdown);
    select('one', 'three');
    format(command);
    expect(written(kit)).toBe(writes);
    expect(reopened(kit)).toBe(writes);
  });

  it('reports the state: mixed colours, underline only when all of it is', () => {
    load(kit, `one ${RED}two</span> ${U}three</u>\n`);
    select('one', 'three');
    expect(formatState(kit.view.state)).toEqual({ enabled: true, underline: false, textColor: 'mixed', backgroundColor: null });
    select('two');
    expect(formatState(kit.view.state)).toEqual({ enabled: true, underline: false, textColor: 'red', backgroundColor: null });
  });

  it('does nothing without a selection, and a colour change that changes nothing is no step', () => {
    load(kit, 'plain\n');
    expect(format({ id: 'underline' })).toBe(false);
    select('plain');
    expect(format({ id: 'text-color' })).toBe(false);
  });
});

describe('highlight and the format brush', () => {
  const reports: { id: string; on?: boolean }[] = [];
  const listen = (event: Event) => reports.push((event as CustomEvent).detail);
  const command = (id: string) => kit.view.dom.dispatchEvent(new CustomEvent(EDITOR_COMMAND_EVENT, { bubbles: true, detail: { id } }));
  const mouseUp = async () => {
    kit.view.dom.dispatchEvent(new MouseEvent('mouseup', { button: 0, bubbles: true }));
    await new Promise((resolve) => setTimeout(resolve, 5));
  };
  beforeAll(() => kit.view.dom.addEventListener(EDITOR_BRUSH_EVENT, listen));
  afterAll(() => kit.view.dom.removeEventListener(EDITOR_BRUSH_EVENT, listen));

  it('highlight sets a yellow background, then takes it off, collapsing the selection each time', () => {
    reports.length = 0;
    load(kit, 'mark me\n');
    select('mark me');
    command('highlight');
    expect(written(kit)).toBe('<span data-tiru-background-color="yellow" style="background-color:#fff1b8">mark me</span>\n');
    expect(kit.view.state.selection.empty).toBe(true);
    select('mark me');
    command('highlight');
    expect(written(kit)).toBe('mark me\n');
    expect(reports).toEqual([{ id: 'highlight', on: true }, { id: 'highlight', on: false }]);
  });

  it('is armed by a selection, keeps waiting over an empty one, and lays marks and the heading level on the next', async () => {
    reports.length = 0;
    load(kit, `## **${U}source</u>**\n\nfirst target\n\nsecond\n`);
    select('source');
    command('copy-format');
    expect(kit.view.dom.classList.contains('tiru-format-brush-active')).toBe(true);
    await mouseUp();
    expect(kit.view.dom.classList.contains('tiru-format-brush-active')).toBe(true);
    select('first target');
    await mouseUp();
    expect(written(kit)).toBe(`## **${U}source</u>**\n\n## **${U}first target</u>**\n\nsecond\n`);
    expect(kit.view.dom.classList.contains('tiru-format-brush-active')).toBe(false);
    expect(reports.map((report) => report.id)).toEqual(['brush-armed', 'brush-applied']);
  });

  it('Escape cancels it, and a selection without text reports an empty brush', async () => {
    reports.length = 0;
    load(kit, 'abc\n\n---\n\nxyz\n');
    select('abc');
    command('copy-format');
    kit.view.dom.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    select('xyz');
    await mouseUp();
    expect(written(kit)).toBe('abc\n\n***\n\nxyz\n');
    kit.view.dispatch(kit.view.state.tr.setSelection(NodeSelection.create(kit.view.state.doc, kit.view.state.doc.child(0).nodeSize)));
    command('copy-format');
    expect(reports.map((report) => report.id)).toEqual(['brush-armed', 'brush-cancelled', 'brush-empty']);
  });
});
