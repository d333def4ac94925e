// What the block editor benchmark runs in a bare page: the editor kit itself, ProseMirror
// alone with the kit's schema and document (the typing floor), and markdown-it's parse
// alone (the opening floor).
import { baseKeymap } from '@milkdown/kit/prose/commands';
import { keymap } from '@milkdown/kit/prose/keymap';
import type { Node } from '@milkdown/kit/prose/model';
import { EditorState } from '@milkdown/kit/prose/state';
import { EditorView } from '@milkdown/kit/prose/view';
import { createEditor } from '../web/src/markdown/editor/editor_kit';
import { editorText } from '../web/src/markdown/editor/initial_text';
import { rendererParser } from '../web/src/markdown/markdown_renderer_parser';

export const openKit = (host: HTMLElement, markdown: string) => createEditor(host, editorText(markdown, false), { language: 'en' });

export function plainProseMirror(host: HTMLElement, doc: Node): EditorView {
  return new EditorView(host, { state: EditorState.create({ doc, plugins: [keymap(baseKeymap)] }) });
}

export const markdownItParse = (markdown: string): number => rendererParser().parse(markdown, {}).length;
