// The block editor in jsdom: the few browser interfaces jsdom lacks, as inert stand-ins.
import { serializerCtx as serializerOf } from '@milkdown/kit/core';
import type { Node } from '@milkdown/kit/prose/model';
import { TextSelection } from '@milkdown/kit/prose/state';
import { afterAll } from 'vitest';
import { createEditor, type BlockEditorKit, type EditorKitOptions } from '../../../src/markdown/editor/editor_kit.ts';
import { editorOutput } from '../../../src/markdown/editor/initial_text.ts';

class InertObserver {
  observe(): void {}
  unobserve(): void {}
  disconnect(): void {}
  takeRecords(): [] {
    return [];
  }
}

const NO_RECT = { left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0, x: 0, y: 0, toJSON: () => ({}) };

export function installEditorDom(): void {
  const scope = globalThis as Record<string, unknown>;
  scope.IntersectionObserver ??= InertObserver;
  scope.ResizeObserver ??= InertObserver;
  document.elementFromPoint ??= () => null;
  Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect ??= () => NO_RECT as DOMRect;
}

// The framework's start-up timers fire this long after an editor is made, even when they were
// met, and then touch the window: a file must not end, and take its window along, before them.
const FRAMEWORK_TIMER_MS = 3500;
let lastCreated = 0;
afterAll(() => new Promise((resolve) => setTimeout(resolve, Math.max(0, lastCreated + FRAMEWORK_TIMER_MS - Date.now()))));

export async function openEditor(markdown: string, options: Partial<EditorKitOptions> = {}): Promise<BlockEditorKit> {
  installEditorDom();
  const host = document.createElement('div');
  document.body.append(host);
  const kit = await createEditor(host, markdown, { language: 'en', ...options });
  lastCreated = Date.now();
  return kit;
}

// Replaces the editor's document by the one `markdown` reads as; the caret goes to the start,
// or right after the text `caretAfter` (in the same step, so no caret hold can refuse it).
export function load(kit: BlockEditorKit, markdown: string, caretAfter?: string): void {
  const { view } = kit;
  const document = kit.parse(markdown);
  const tr = view.state.tr.replaceWith(0, view.state.doc.content.size, document.content);
  const caret = caretAfter === undefined ? TextSelection.atStart(tr.doc) : TextSelection.create(tr.doc, textPosition(tr.doc, caretAfter) + caretAfter.length);
  view.dispatch(tr.setSelection(caret));
}

// Reads `markdown` into the editor and writes it back whole.
export function roundTrip(kit: BlockEditorKit, markdown: string): string {
  load(kit, markdown);
  return kit.crepe.editor.action((ctx) => ctx.get(serializerOf)(kit.view.state.doc));
}


// What the editor publishes.
export const written = (editor: BlockEditorKit): string => editorOutput(editor.serializeDocument());

// The published text, read back in and written again, is the same text.
export function reopened(kit: BlockEditorKit): string {
  load(kit, written(kit));
  return written(kit);
}

// Position just inside the text `needle` (its first character).
export function textPosition(doc: Node, needle: string): number {
  let found = -1;
  doc.descendants((node, pos) => {
    if (found >= 0) return false;
    if (node.isText && node.text!.includes(needle)) found = pos + node.text!.indexOf(needle);
    return true;
  });
  if (found < 0) throw new Error(`no text ${needle}`);
  return found;
}
