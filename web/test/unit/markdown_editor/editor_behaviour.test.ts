// @vitest-environment jsdom
// The kit's own plug-ins on the real editor.
import { NodeSelection, TextSelection } from '@milkdown/kit/prose/state';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { insertCallout } from '../../../src/markdown/editor/callouts.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { applyTitleKey, pageTitle, setPageTitle } from '../../../src/markdown/editor/page_title.ts';
import { editorText } from '../../../src/markdown/editor/initial_text.ts';
import { load, openEditor } from './editor_dom.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

const dom = () => kit.view.dom;

describe('the page title', () => {
  it('is the first level-1 heading wherever it stands, marked for assistive technology', () => {
    load(kit, 'intro\n\n## Sub\n\n# Real title\n\n# Second\n');
    expect(pageTitle(kit.view.state.doc)).toMatchObject({ index: 2, text: 'Real title', empty: false });
    const titles = dom().querySelectorAll('[data-tiru-page-title="1"]');
    expect(titles).toHaveLength(1);
    expect(titles[0]!.textContent).toBe('Real title');
    expect(titles[0]!.getAttribute('aria-label')).toBe('页面标题：Real title / Page title: Real title');
    expect(dom().querySelector('.tiru-page-title-placeholder')).toBeNull();
  });

  it('without one, shows the placeholder; pressing it puts an empty title at the top with the caret in it', () => {
    load(kit, 'just text\n');
    const button = dom().querySelector<HTMLButtonElement>('[data-tiru-page-title-placeholder="1"]')!;
    expect(button.textContent).toBe('Untitled');
    button.click();
    expect(kit.serializeDocument()).toBe('#\n\njust text\n');
    expect(kit.view.state.selection.from).toBe(1);
    expect(dom().querySelector('[data-tiru-page-title-empty="true"]')!.getAttribute('aria-label')).toBe('页面标题：无标题 / Page title: Untitled');
  });

  it('setPageTitle replaces the text of an existing title and puts the caret at its end', () => {
    load(kit, '# Old\n\nbody\n');
    kit.view.dispatch(setPageTitle(kit.view.state, 'New'));
    expect(kit.serializeDocument()).toBe('# New\n\nbody\n');
    expect(kit.view.state.selection.from).toBe(4);
  });

  it('clearing the page leaves an empty title and an empty paragraph, the caret in the title', () => {
    load(kit, '# Title\n\n- a\n- b\n\ntext\n');
    kit.view.dispatch(applyTitleKey(kit.view.state, 'clear-page') as never);
    const { doc, selection } = kit.view.state;
    expect(doc.childCount).toBe(2);
    expect(doc.child(0).type.name).toBe('heading');
    expect(doc.child(0).content.size).toBe(0);
    expect(doc.child(1).type.name).toBe('paragraph');
    expect(selection.from).toBe(1);
  });

  it('Enter in a title before a table inserts an empty paragraph for the caret', () => {
    load(kit, '# Title\n\n| a |\n| - |\n| b |\n');
    kit.view.dispatch(applyTitleKey(kit.view.state, 'enter-body') as never);
    expect(kit.view.state.doc.child(1).type.name).toBe('paragraph');
    expect(kit.view.state.selection.$from.index(0)).toBe(1);
  });
});

describe('callouts', () => {
  it('decorates a quote whose first paragraph is a marker', () => {
    load(kit, '> [!WARNING]\n>\n> careful\n\n> plain quote\n');
    const callouts = dom().querySelectorAll('blockquote.crepe-callout');
    expect(callouts).toHaveLength(1);
    expect(callouts[0]!.classList.contains('crepe-callout-warning')).toBe(true);
    expect(callouts[0]!.querySelector('.crepe-callout-tag')!.textContent).toBe('[!WARNING]');
  });

  // The decorations follow edits without walking the whole document again.
  const textPos = (text: string) => {
    let found = -1;
    kit.view.state.doc.descendants((node, pos) => {
      if (found === -1 && node.isText && node.text!.includes(text)) found = pos + node.text!.indexOf(text);
    });
    return found;
  };
  const drawn = () => Array.from(dom().querySelectorAll('blockquote.crepe-callout'), (quote) => `${quote.className.match(/crepe-callout-(\w+)/)![1]} ${quote.querySelector('.crepe-callout-tag')?.textContent}`);
  it.each([
    { name: 'breaking a marker', markdown: '> [!NOTE]\n>\n> a\n\n> [!TIP]\n>\n> b\n', edit: () => kit.view.state.tr.insertText('x', textPos('NOTE]')), callouts: ['tip [!TIP]'] },
    { name: 'mending a marker', markdown: '> [!NOTEx]\n>\n> a\n\n> [!TIP]\n>\n> b\n', edit: () => kit.view.state.tr.delete(textPos('x]'), textPos('x]') + 1), callouts: ['note [!NOTE]', 'tip [!TIP]'] },
    { name: 'removing the block between two callouts', markdown: '> [!NOTE]\n>\n> a\n\nmiddle\n\n> [!TIP]\n>\n> b\n', edit: () => {
      const start = textPos('middle') - 1;
      return kit.view.state.tr.delete(start, start + 8);
    }, callouts: ['note [!NOTE]', 'tip [!TIP]'] },
    { name: 'turning a paragraph into a marker', markdown: 'plain\n\n> [!NOTE]\n>\n> a\n\n> quote\n', edit: () => kit.view.state.tr.insertText('[!TIP]', textPos('quote'), textPos('quote') + 5), callouts: ['note [!NOTE]', 'tip [!TIP]'] },
    { name: 'a callout inside a list item', markdown: '- item\n\n  > [!WARNING]\n  >\n  > c\n', edit: () => kit.view.state.tr.insertText('CAUTION', textPos('WARNING'), textPos('WARNING') + 7), callouts: ['caution [!CAUTION]'] },
  ])('stay right after $name', ({ markdown, edit, callouts }) => {
    load(kit, markdown);
    kit.view.dispatch(edit());
    expect(drawn()).toEqual(callouts);
  });

  it('insertCallout turns the caret paragraph into a callout with the caret in its empty paragraph', () => {
    load(kit, 'first\n\nsecond\n');
    const { state } = kit.view;
    kit.view.dispatch(state.tr.setSelection(TextSelection.create(state.doc, 2)));
    kit.view.dispatch(insertCallout(kit.view.state, 'tip')!);
    const quote = kit.view.state.doc.child(0);
    expect(quote.type.name).toBe('blockquote');
    expect(quote.child(0).textContent).toBe('[!TIP]');
    expect(kit.view.state.selection.$from.parent).toBe(quote.child(1));
  });
});

describe('list item labels', () => {
  const labels = () => Array.from(dom().querySelectorAll('.milkdown-list-item-block .label'), (label) => ({ kind: label.classList[2], svg: label.querySelector('svg') !== null, text: label.textContent!.trim() }));
  it.each([
    { markdown: '- a\n- b\n', shown: [{ kind: 'bullet', svg: true, text: '' }, { kind: 'bullet', svg: true, text: '' }] },
    { markdown: '3. a\n4. b\n', shown: [{ kind: 'ordered', svg: false, text: '3.' }, { kind: 'ordered', svg: false, text: '4.' }] },
    { markdown: '- [ ] a\n- [x] b\n', shown: [{ kind: 'unchecked', svg: true, text: '' }, { kind: 'checked', svg: true, text: '' }] },
  ])('show the kind of item in $markdown', ({ markdown, shown }) => {
    load(kit, markdown);
    expect(labels()).toEqual(shown);
  });

  it.each([
    { markdown: '- [ ] a\n', written: '- [x] a', kind: 'checked' },
    { markdown: '- [x] a\n', written: '- [ ] a', kind: 'unchecked' },
    { markdown: '- a\n', written: '- a', kind: 'bullet' },
  ])('pressed on $markdown give $written', ({ markdown, written, kind }) => {
    load(kit, markdown);
    dom().querySelector('.label-wrapper')!.dispatchEvent(new Event('pointerdown', { bubbles: true, cancelable: true }));
    expect(kit.serializeDocument().trimEnd()).toBe(written);
    expect(labels()[0]!.kind).toBe(kind);
  });
});

it('a click into a table cell places a caret instead of selecting the cell paragraph', () => {
  load(kit, '| a | b |\n| - | - |\n| c | d |\n');
  const { state } = kit.view;
  let cellParagraph = -1;
  state.doc.descendants((node, pos) => {
    if (cellParagraph === -1 && node.type.name === 'paragraph' && node.textContent === 'c') cellParagraph = pos;
  });
  const before = kit.view.state.selection;
  kit.view.dispatch(state.tr.setSelection(NodeSelection.create(state.doc, cellParagraph)));
  expect(kit.view.state.selection.eq(before)).toBe(true);
});

it('reading and writing twice gives what once gives', () => {
  const samples = [
    '# T\n\n* a\n    * b\n\n1) x\n2) y\n\n***\n\n> q\n> r\n\nText with `code`, **bold**, _em_ and ~~gone~~.\n',
    '| 中文标题 | b |\n|:-|-:|\n| 值 | x<br>y |\n\n- [ ] todo\n- [x] done\n\n$$\nx^2\n$$\n\nInline $a+b$ math.\n',
    '![1.50](pic.png "caption")\n\n<div>raw</div>\n\nline\\\nbreak\n\n[link](http://example.com "t")\n',
  ];
  for (const sample of samples) {
    load(kit, sample);
    const once = kit.serializeDocument();
    load(kit, once);
    expect(kit.serializeDocument()).toBe(once);
  }
});

it('a new blank document opens as an empty title and an empty paragraph', async () => {
  const fresh = await openEditor(editorText('', true));
  const { doc } = fresh.view.state;
  expect([doc.childCount, doc.child(0).type.name, doc.child(0).attrs.level, doc.child(1).type.name, doc.content.size]).toEqual([2, 'heading', 1, 'paragraph', 4]);
  await fresh.destroy();
});
