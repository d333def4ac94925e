// @vitest-environment jsdom
// Pasting, dropping and copying on the real editor with the paste plug-in.
import { undo } from '@milkdown/kit/prose/history';
import { TextSelection } from '@milkdown/kit/prose/state';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { clipboardText } from '../../../src/markdown/editor/clipboard_text.ts';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { dropImages, type ImageStore } from '../../../src/markdown/editor/media_blocks.ts';
import { pastePlugin } from '../../../src/markdown/editor/paste_plugin.ts';
import { imageSources, importPastedPaths } from '../../../src/markdown/editor/pasted_image_paths.ts';
import { fillRichLinkPlace, prepareRichLinkPlace } from '../../../src/markdown/editor/rich_link_insert.ts';
import { relabelLink, showAsBookmark, type LinkRange } from '../../../src/markdown/editor/link_display.ts';
import { load, openEditor, textPosition, written } from './editor_dom.ts';

const notices: string[] = [];
const stored: string[] = [];
const images: ImageStore = {
  fromFile: async (file) => (file.name === 'broken.png' ? Promise.reject(new Error('read')) : (stored.push(file.name), `doc.assets/${file.name}`)),
  fromPath: async (path) => `doc.assets/${path.slice(path.lastIndexOf('/') + 1)}`,
};

// jsdom has no clipboard events; the editor's own paste calls make one.
(globalThis as Record<string, unknown>).ClipboardEvent ??= class extends Event {
  readonly clipboardData = null;
};

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('', { plugins: [pastePlugin({ language: 'en', newDocument: false, documentPath: '/docs/doc.md', images, notice: (text) => notices.push(text), parse: (markdown) => kit.parse(markdown) })] });
});
afterAll(() => kit.destroy());
beforeEach(() => {
  notices.length = 0;
  stored.length = 0;
});

interface Clipboard {
  text?: string;
  html?: string;
  files?: File[];
}

// A paste event as the browser sends it; answers whether the editor took it over.
function paste(clipboard: Clipboard): boolean {
  const data = {
    files: clipboard.files ?? [],
    items: (clipboard.files ?? []).map((file) => ({ kind: 'file', type: file.type })),
    getData: (type: string) => (type === 'text/plain' ? clipboard.text ?? '' : type === 'text/html' ? clipboard.html ?? '' : ''),
  };
  const event = new Event('paste', { bubbles: true, cancelable: true });
  Object.defineProperty(event, 'clipboardData', { value: data });
  kit.view.dom.dispatchEvent(event);
  return event.defaultPrevented;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// `markdown` with an empty paragraph after it holding the caret.
function caretInEmptyLastParagraph(markdown: string): void {
  load(kit, markdown);
  const { state } = kit.view;
  const tr = state.tr.insert(state.doc.content.size, state.schema.nodes.paragraph!.create());
  kit.view.dispatch(tr.setSelection(TextSelection.atEnd(tr.doc)));
}
const png = (name: string) => new File([new Uint8Array([137, 80, 78, 71])], name, { type: 'image/png' });

describe('pasting web addresses', () => {
  it('links an address pasted at the caret', () => {
    load(kit, 'see x\n', 'see ');
    expect(paste({ text: 'https://example.com/a' })).toBe(true);
    expect(written(kit)).toBe('see <https://example.com/a>x\n');
    expect(notices).toEqual(['Link pasted']);
  });

  it('links the selected text to a pasted address', () => {
    load(kit, 'read this page\n');
    const from = textPosition(kit.view.state.doc, 'this');
    kit.view.dispatch(kit.view.state.tr.setSelection(TextSelection.create(kit.view.state.doc, from, from + 4)));
    paste({ text: 'https://example.com/' });
    expect(written(kit)).toBe('read [this](https://example.com/) page\n');
  });

  it.each(['JavaScript:alert(1)', 'data:text/html,x', 'https://user:pw@example.com/'])('blocks %s and pastes nothing', (text) => {
    load(kit, 'keep\n', 'keep');
    expect(paste({ text })).toBe(true);
    expect(written(kit)).toBe('keep\n');
    expect(notices).toEqual(['Unsafe link blocked']);
  });

  it.each([{ text: 'Data: 42 rows' }, { text: 'javascript:x', html: '<p>javascript:x</p>' }])('leaves %j to the normal paste', (clipboard) => {
    load(kit, 'x\n', 'x');
    paste(clipboard);
    expect(written(kit)).toBe(`x${clipboard.text}\n`);
    expect(notices).toEqual([]);
  });
});

describe('pasting Markdown with image ratios', () => {
  it('keeps the ratio and the caption of a pasted image', () => {
    load(kit, 'before\n', 'before');
    expect(paste({ text: '![A cat](pics/cat.png)\n<!-- tiru:image-ratio=0.5 -->\n' })).toBe(true);
    const image = kit.view.state.doc.child(1);
    expect(image.type.name).toBe('image-block');
    expect(image.attrs).toMatchObject({ src: 'pics/cat.png', caption: 'A cat', ratio: 0.5 });
  });
});

describe('pasting HTML', () => {
  it('normalises a web fragment and says styles were removed', () => {
    load(kit, '\n');
    kit.view.pasteHTML('<div style="color:#123">Hello <b class="x">world</b></div><script>alert(1)</script>');
    expect(written(kit)).toBe('Hello **world**\n');
    expect(notices).toEqual(['Unsupported external styles were removed; the text was kept']);
  });

  it('keeps a palette colour without a notice', () => {
    load(kit, '\n');
    kit.view.pasteHTML('<p><span style="color: rgb(216, 57, 49)">red</span> text</p>');
    expect(written(kit)).toBe('<span data-tiru-text-color="red" style="color:#d83931">red</span> text\n');
    expect(notices).toEqual([]);
  });

  it('gives a pasted table GFM\'s default alignment', () => {
    load(kit, '\n');
    kit.view.pasteHTML('<table><tr><th>a</th><th style="text-align:center">b</th></tr><tr><td>1</td><td>2</td></tr></table>');
    expect(written(kit)).toBe('| a | b |\n| - | - |\n| 1 | 2 |\n');
  });

  it('makes an image block of a lazily loaded web image', () => {
    load(kit, '\n');
    kit.view.pasteHTML('<p><img src="" data-src="https://img.example/a.png" alt="An A"></p>');
    expect(written(kit)).toMatch(/^!\[An A\]\(https:\/\/img\.example\/a\.png\)\n/);
  });
});

describe('pasting image files', () => {
  it('replaces an empty last paragraph by one block per image and adds a paragraph after them', async () => {
    caretInEmptyLastParagraph('first\n');
    expect(paste({ files: [png('a.png'), png('b.png')] })).toBe(true);
    await settle();
    const names = Array.from({ length: kit.view.state.doc.childCount }, (_, index) => kit.view.state.doc.child(index).type.name);
    expect(names).toEqual(['paragraph', 'image-block', 'image-block', 'paragraph']);
    expect(kit.view.state.doc.child(1).attrs.src).toBe('doc.assets/a.png');
    expect(kit.view.state.selection.$from.index(0)).toBe(3);
    expect(notices).toEqual(['Preparing image…', '2 images inserted']);
  });

  it('leaves an image pasted into a paragraph with text to the editor', async () => {
    load(kit, 'text\n', 'text');
    expect(paste({ files: [png('a.png')] })).toBe(false);
    // the editor's own paste reads a clipboard without text a moment later
    await new Promise((resolve) => setTimeout(resolve, 80));
    expect(stored).toEqual([]);
  });

  it('reports a file that cannot be read and keeps the paragraph', async () => {
    caretInEmptyLastParagraph('first\n');
    paste({ files: [png('broken.png')] });
    await settle();
    expect(kit.view.state.doc.lastChild!.type.name).toBe('paragraph');
    expect(notices).toEqual(['Preparing image…', "Couldn't insert this image"]);
  });
});

describe('local image paths a paste brought in', () => {
  it('become the document\'s own relative reference or a copy in its asset folder; heic stays', async () => {
    load(kit, '![](pics/a%20b.png)\n');
    const before = imageSources(kit.view.state.doc);
    const { state } = kit.view;
    const image = (src: string) => state.schema.nodes['image-block']!.create({ src });
    kit.view.dispatch(state.tr.insert(state.doc.content.size, [image('/docs/pics/a b.png'), image('/elsewhere/b.png'), image('/elsewhere/c.heic'), image('/docs/doc.assets/d.png'), image('data:image/png;base64,iVBORw==')]));
    await importPastedPaths(kit.view, before, '/docs/doc.md', images, true);
    expect(Array.from(imageSources(kit.view.state.doc))).toEqual(['pics/a%20b.png', 'doc.assets/b.png', '/elsewhere/c.heic', '/docs/doc.assets/d.png', 'doc.assets/image.png']);
    expect(undo(kit.view.state, kit.view.dispatch)).toBe(true);
    expect(Array.from(imageSources(kit.view.state.doc))).toEqual(['pics/a%20b.png']);
  });

  it('from elsewhere stay paths; embedded pictures are still stored', async () => {
    load(kit, 'x\n');
    const before = imageSources(kit.view.state.doc);
    const { state } = kit.view;
    const image = (src: string) => state.schema.nodes['image-block']!.create({ src });
    kit.view.dispatch(state.tr.insert(state.doc.content.size, [image('/etc/secret.png'), image('data:image/gif;base64,R0lGOD==')]));
    await importPastedPaths(kit.view, before, '/docs/doc.md', images, false);
    expect(Array.from(imageSources(kit.view.state.doc))).toEqual(['/etc/secret.png', 'doc.assets/image.gif']);
  });
});

describe('dropping images', () => {
  const blockNames = (markdown: string, index: number | null, lowerHalf: boolean, newDocument = false) => {
    load(kit, markdown);
    const tr = dropImages(kit.view.state, { index, lowerHalf }, ['pics/x.png'], newDocument);
    return Array.from({ length: tr.doc.childCount }, (_, at) => (tr.doc.child(at).type.name === 'paragraph' ? tr.doc.child(at).textContent || '¶' : tr.doc.child(at).type.name));
  };

  it.each([
    ['the lower half of a paragraph: after it', 'a\n\nb\n', 0, true, false, ['a', 'image-block', 'b']],
    ['the upper half of a paragraph: before it', 'a\n\nb\n', 1, false, false, ['a', 'image-block', 'b']],
    ['an image block without source: over it', 'a\n\n![1.00]()\n\nb\n', 1, false, false, ['a', 'image-block', 'b']],
    ['the title of a new document: after it', '# T\n\nb\n', 0, false, true, ['heading', 'image-block', 'b']],
    ['nothing under the point: at the end', 'a\n', null, false, false, ['a', 'image-block', '¶']],
    ['the lower half of the last block: after it, then a paragraph', 'a\n', 0, true, false, ['a', 'image-block', '¶']],
  ])('onto %s', (_name, markdown, index, lowerHalf, newDocument, expected) => {
    expect(blockNames(markdown, index, lowerHalf, newDocument)).toEqual(expected);
  });
});

describe('plain text of a copy', () => {
  it.each([
    ['a GFM table: cells by tabs, rows by line feeds', '| a | b |\n| - | - |\n| 1 | 2 |\n', 'a\tb\n1\t2'],
    ['blocks apart by a blank line, list items by line feeds', '# T\n\n- one\n- two\n\ntext\n', 'T\n\none\ntwo\n\ntext'],
  ])('%s', (_name, markdown, expected) => {
    expect(clipboardText(kit.parse(markdown).content)).toBe(expected);
  });

  it('an advanced table as tab-separated rows with blocks joined by " / "', () => {
    const table = '<table data-tiru-table="1"><colgroup><col data-tiru-width="5000"><col data-tiru-width="5000"></colgroup><thead><tr><th><p>a</p></th><th><p>b</p><p>c</p></th></tr></thead><tbody><tr><td><p>1</p></td><td><p>2</p></td></tr></tbody></table>';
    expect(clipboardText(kit.parse(`${table}\n`).content)).toBe('a\tb / c\n1\t2');
  });
});

describe('rich-link blocks', () => {
  it.each([
    ['[Site](https://a.example/ "tiru:bookmark")\n', 'bookmark'],
    ['[Song](media/a.mp3 "tiru:audio")\n', 'audio'],
    ['[Site](https://a.example/ "tiru:bookmark") and text\n', null],
    ['[Site](https://a.example/ "other")\n', null],
    ['[Site](https://a.example/)\n', null],
  ])('%j shows as %s', (markdown, kind) => {
    load(kit, markdown);
    const paragraph = kit.view.dom.querySelector('p')!;
    expect(paragraph.getAttribute('data-tiru-rich-link')).toBe(kind);
    expect(paragraph.classList.contains(`tiru-rich-link-block--${kind}`)).toBe(kind !== null);
  });
});

describe('placing a rich-link block', () => {
  const link = { href: 'https://a.example/', label: 'a.example', title: 'tiru:bookmark' };

  it('empties the caret\'s line, then fills it and puts the caret in a paragraph after it', () => {
    load(kit, '# T\n\nsome text\n\nlast\n', 'some');
    const check = prepareRichLinkPlace(kit.view.state, false);
    if (!check.ok) throw new Error(check.reason);
    kit.view.dispatch(check.tr);
    kit.view.dispatch(fillRichLinkPlace(kit.view.state, check.place, link, false)!);
    // the empty line after it, holding the caret, is written as a break
    expect(written(kit)).toBe('# T\n\n[a.example](https://a.example/ "tiru:bookmark")\n\n<br />\n\nlast\n');
    expect(kit.view.state.selection.$from.index(0)).toBe(2);
  });

  it.each([
    ['the page title', '# T\n\nx\n', 'T', 'title'],
    ['a list', '# T\n\n- item\n', 'item', 'not-text'],
    // code would be lost with the line
    ['a code block', '# T\n\n```\ncode\n```\n', 'code', 'not-text'],
  ])('refuses %s', (_name, markdown, caret, reason) => {
    load(kit, markdown, caret);
    expect(prepareRichLinkPlace(kit.view.state, false)).toEqual({ ok: false, reason });
  }, 30_000);

  it('writes nothing when the emptied line was typed into meanwhile', () => {
    load(kit, 'x\n\nline\n', 'line');
    const check = prepareRichLinkPlace(kit.view.state, false);
    if (!check.ok) throw new Error(check.reason);
    kit.view.dispatch(check.tr);
    kit.view.dispatch(kit.view.state.tr.insertText('typed'));
    expect(fillRichLinkPlace(kit.view.state, check.place, link, false)).toBeNull();
  });
});

describe('how a pasted link shows', () => {
  const linkRange = (): LinkRange => {
    const from = textPosition(kit.view.state.doc, 'https://www.site.example/a');
    return { from, to: from + 'https://www.site.example/a'.length, href: 'https://www.site.example/a' };
  };

  it.each([
    ['as a title', '<https://www.site.example/a>\n', (range: LinkRange) => relabelLink(kit.view.state, range, 'A page'), '[A page](https://www.site.example/a)\n'],
    ['as a bookmark card', '<https://www.site.example/a>\n', (range: LinkRange) => showAsBookmark(kit.view.state, range), '[site.example](https://www.site.example/a "tiru:bookmark")\n'],
  ])('%s', (_name, markdown, change, expected) => {
    load(kit, markdown);
    kit.view.dispatch(change(linkRange())!);
    expect(written(kit)).toBe(expected);
  });

  it.each([
    ['a bookmark of a link sharing its line', 'see <https://www.site.example/a>\n', (range: LinkRange) => showAsBookmark(kit.view.state, range)],
    ['a link edited meanwhile', '[https://www.site.example/a](https://other.example/)\n', (range: LinkRange) => relabelLink(kit.view.state, range, 'x')],
  ])('refuses %s', (_name, markdown, change) => {
    load(kit, markdown);
    expect(change(linkRange())).toBeNull();
  });
});
