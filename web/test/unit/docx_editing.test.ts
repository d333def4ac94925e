import { JSDOM } from 'jsdom';
import { strFromU8, unzipSync } from 'fflate';
import { describe, expect, test } from 'vitest';
import { DocxEditSession } from '../../src/views/docx/docx_editing';
import { NOT_A_PACKAGE } from '../../src/workers/office_zip_guard';
import { docx, paragraph } from '../support/docx_files';

// The rendered page as docx-preview leaves it, reduced to what the edits look at.
function page(texts: string[]): { root: HTMLElement; texts: Text[] } {
  const { document } = new JSDOM('<div id="root"></div>').window;
  const root = document.getElementById('root')!;
  root.innerHTML = `<style>.docx{}</style>${texts.map((text) => `<p><span>${text}</span></p>`).join('')}`;
  const nodes = Array.from(root.querySelectorAll('span')).map((span) => span.firstChild as Text);
  return { root: root as unknown as HTMLElement, texts: nodes };
}

const members = (bytes: Uint8Array) => Object.fromEntries(Object.entries(unzipSync(bytes)).map(([name, data]) => [name, strFromU8(data)]));

function session(base: Uint8Array) {
  return new DocxEditSession({ original: base, readOriginal: async () => base });
}

describe('Word edit session', () => {
  const base = docx({ body: paragraph('First line') + paragraph('Second line') });

  test('nothing edited, or editing never started: nothing to save', async () => {
    const { root } = page(['First line', 'Second line']);
    const edits = session(base);
    await expect(edits.commitEdits(root, false)).resolves.toBeNull();
    edits.startEditing(root);
    await expect(edits.commitEdits(root, false)).resolves.toBeNull();
  });

  test('a changed text is written into document.xml and every other member stays the same', async () => {
    const { root, texts } = page(['First line', 'Second line']);
    const edits = session(base);
    edits.startEditing(root);
    texts[1]!.data = 'Second row';
    const result = (await edits.commitEdits(root, false))!;
    expect(result).toMatchObject({ applied: 1, failed: 0 });
    expect(result.baseBytes).toEqual(base);
    const before = members(base);
    const after = members(result.bytes);
    expect(Object.keys(after)).toEqual(Object.keys(before));
    for (const name of Object.keys(before)) {
      if (name === 'word/document.xml') expect(after[name]).toBe(before[name]!.replace('Second line', 'Second row'));
      else expect(after[name]).toBe(before[name]);
    }
  });

  test('a pending commit becomes the base only for its very buffer', async () => {
    const { root, texts } = page(['First line', 'Second line']);
    const edits = session(base);
    edits.startEditing(root);
    texts[0]!.data = 'Opening line';
    const result = (await edits.commitEdits(root, false))!;
    expect(edits.acceptSavedBytes(result.bytes.slice())).toBe(false);
    expect(edits.acceptSavedBytes(result.bytes)).toBe(true);
    await expect(edits.commitEdits(root, false)).resolves.toBeNull();
    texts[0]!.data = 'Last words';
    const next = (await edits.commitEdits(root, false))!;
    expect(next.baseBytes).toEqual(result.bytes);
    expect(members(next.bytes)['word/document.xml']).toContain('Last words');
  });

  test('without a confirmed save the next commit still starts from the old base', async () => {
    const { root, texts } = page(['First line', 'Second line']);
    const edits = session(base);
    edits.startEditing(root);
    texts[0]!.data = 'Opening line';
    await edits.commitEdits(root, false);
    const again = (await edits.commitEdits(root, false))!;
    expect(again.baseBytes).toEqual(base);
  });

  test('rebaseline adopts the commit at once', async () => {
    const { root, texts } = page(['First line', 'Second line']);
    const edits = session(base);
    edits.startEditing(root);
    texts[0]!.data = 'Opening line';
    await edits.commitEdits(root, true);
    await expect(edits.commitEdits(root, true)).resolves.toBeNull();
  });

  test.each<[string, (root: HTMLElement, texts: Text[]) => void]>([
    ['a paragraph split', (root) => root.appendChild(root.ownerDocument.createElement('p'))],
    ['a node deleted', (_root, texts) => texts[1]!.remove()],
    ['text typed into a blank node', (root) => {
      const blank = root.ownerDocument.createTextNode(' ');
      root.appendChild(blank);
    }],
  ])('%s is refused whole: failed 1 and the base unchanged', async (_name, change) => {
    const { root, texts } = page(['First line', 'Second line']);
    const edits = session(base);
    edits.startEditing(root);
    texts[0]!.data = 'Changed too';
    change(root, texts);
    await expect(edits.commitEdits(root, false)).resolves.toEqual({ bytes: base, baseBytes: base, applied: 0, failed: 1 });
  });

  test('a blank node whose text changed counts as structural', async () => {
    const { document } = new JSDOM('<div id="root"><p><span>Kept</span><span> </span></p></div>').window;
    const root = document.getElementById('root')!;
    const edits = session(base);
    edits.startEditing(root);
    (root.querySelectorAll('span')[1]!.firstChild as Text).data = ' typed';
    await expect(edits.commitEdits(root, false)).resolves.toMatchObject({ applied: 0, failed: 1 });
  });

  test('a large package whose file changed fails with the changed-source text; the page keeps its edits', async () => {
    const { root, texts } = page(['First line', 'Second line']);
    const edits = new DocxEditSession({ original: null, readOriginal: async () => Promise.reject(new Error('officeSourceChanged')) });
    edits.startEditing(root);
    texts[0]!.data = 'Edited';
    await expect(edits.commitEdits(root, false)).rejects.toThrow('officeSourceChanged');
    expect(texts[0]!.data).toBe('Edited');
  });

  test('a package that is no ZIP fails with a clear text', async () => {
    const { root, texts } = page(['First line', 'Second line']);
    const edits = session(new TextEncoder().encode('not a package'));
    edits.startEditing(root);
    texts[0]!.data = 'Edited';
    await expect(edits.commitEdits(root, false)).rejects.toThrow(NOT_A_PACKAGE);
  });
});
