// The block editor in jsdom: the few browser interfaces jsdom lacks, as inert stand-ins.
import { TextSelection } from '@milkdown/kit/prose/state';
import { createEditor, type BlockEditorKit, type EditorKitOptions } from '../../../src/markdown/editor/editor_kit.ts';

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

export async function openEditor(markdown: string, options: Partial<EditorKitOptions> = {}): Promise<BlockEditorKit> {
  installEditorDom();
  const host = document.createElement('div');
  document.body.append(host);
  return createEditor(host, markdown, { language: 'en', ...options });
}

// Replaces the editor's document by the one `markdown` reads as.
export function load(kit: BlockEditorKit, markdown: string): void {
  const { view } = kit;
  const document = kit.parse(markdown);
  const tr = view.state.tr.replaceWith(0, view.state.doc.content.size, document.content);
  view.dispatch(tr.setSelection(TextSelection.atStart(tr.doc)));
}

// Reads `markdown` into the editor and writes it back whole.
export function roundTrip(kit: BlockEditorKit, markdown: string): string {
  load(kit, markdown);
  return kit.crepe.editor.action((ctx) => ctx.get(serializerOf)(kit.view.state.doc));
}

import { serializerCtx as serializerOf } from '@milkdown/kit/core';
