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

// Each editor start arms the framework's 3 s step timers, which call the window's
// removeEventListener when they fire; a file that ends sooner waits for them, or they
// would fire after jsdom is gone and fail the run.
const STARTUP_TIMERS_MS = 3_100;
let lastOpenedAt = 0;
afterAll(async () => {
  const left = lastOpenedAt + STARTUP_TIMERS_MS - Date.now();
  if (left > 0) await new Promise((resolve) => setTimeout(resolve, left));
});

export async function openEditor(markdown: string, options: Partial<EditorKitOptions> = {}): Promise<BlockEditorKit> {
  installEditorDom();
  lastOpenedAt = Date.now();
  const host = document.createElement('div');
  document.body.append(host);
  return createEditor(host, markdown, { language: 'en', ...options });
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
