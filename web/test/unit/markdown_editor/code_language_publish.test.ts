// @vitest-environment jsdom
import type { Node } from '@milkdown/kit/prose/model';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../../src/markdown/editor/editor_kit.ts';
import { editorOutput } from '../../../src/markdown/editor/initial_text.ts';
import { RoundTripSession } from '../../../src/markdown/round_trip_session.ts';
import { codeLanguageChanges } from '../../../src/views/markdown/code_language_change.ts';
import { load, openEditor } from './editor_dom.ts';

const changes = codeLanguageChanges();
let editor: BlockEditorKit;
beforeAll(async () => {
  editor = await openEditor('', { plugins: [changes.plugin] });
});
afterAll(() => editor.destroy());

// The editor over `file`, publishing through a round trip the way the page does.
function editing(file: string) {
  load(editor, file);
  const session = new RoundTripSession(file);
  session.markReady(editorOutput(editor.serializeDocument()));
  const publish = () => changes.publication(session, editorOutput(editor.serializeDocument())).markdown;
  const codeBlocks = () => {
    const found: number[] = [];
    editor.view.state.doc.descendants((node: Node, pos) => {
      if (node.type.name === 'code_block') found.push(pos);
    });
    return found;
  };
  const setLanguage = (block: number, language: string) => editor.view.dispatch(editor.view.state.tr.setNodeAttribute(codeBlocks()[block]!, 'language', language));
  const typeAfter = (anchor: string, text: string) => {
    let at = -1;
    editor.view.state.doc.descendants((node: Node, pos) => {
      if (node.isText && node.text === anchor) at = pos + anchor.length;
    });
    editor.view.dispatch(editor.view.state.tr.insertText(text, at));
  };
  return { publish, setLanguage, typeAfter };
}

describe('choosing a code language in the editor', () => {
  it.each([
    ['an unknown language', '~~~mermaidx\ngraph\n~~~\n\n* end\n', 0, 'python', '~~~python\ngraph\n~~~\n\n* end\n'],
    ['a fence after indented code and a $$ block', '    indented\n\n$$\nx\n$$\n\n> ~~~js\n> x\n> ~~~\n\n* end\n', 2, 'ts', '    indented\n\n$$\nx\n$$\n\n> ~~~ts\n> x\n> ~~~\n\n* end\n'],
  ])('rewrites only the fence line: %s', (_name, file, block, language, expected) => {
    const editor = editing(file);
    editor.setLanguage(block, language);
    expect(editor.publish()).toBe(expected);
  });

  it('keeps the rewritten fence through a later edit', () => {
    const editor = editing('~~~js\nx\n~~~\n\n* keep\n\nend\n');
    editor.setLanguage(0, 'Python');
    editor.publish();
    editor.typeAfter('end', '!');
    expect(editor.publish()).toMatch(/^~~~Python\nx\n~~~\n\n\* keep\n\nend!\n/);
  });

  it('merges as usual when more than the language changed', () => {
    const editor = editing('~~~js\nx\n~~~\n\n* end\n');
    editor.typeAfter('end', '!');
    editor.setLanguage(0, 'go');
    expect(editor.publish()).toMatch(/^```go\nx\n```\n\n- end!\n/);
  });
});
