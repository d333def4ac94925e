// @vitest-environment jsdom
import { serializerCtx } from '@milkdown/kit/core';
import { expect, it } from 'vitest';
import { blocksMarkdown } from '../../../src/markdown/editor/block_operations.ts';
import { editorOutput } from '../../../src/markdown/editor/initial_text.ts';
import { load, openEditor } from './editor_dom.ts';
it('probe', async () => {
  const kit = await openEditor('');
  const write = (document: Parameters<typeof blocksMarkdown>[0]) => editorOutput(kit.crepe.editor.action((ctx) => ctx.get(serializerCtx))(document));
  for (const md of ['## P\n\n- a\n\n* b\n', '## P\n\n1. a\n\n1) b\n', '## P\n\n```\nx\n```\n\n    y\n', '## P\n\na\n\n---\n\nb\n']) {
    load(kit, md);
    const n = kit.view.state.doc.childCount;
    const all = [...Array(n).keys()];
    console.log(JSON.stringify(md), n, JSON.stringify(blocksMarkdown(kit.view.state.doc, all, false, write)), JSON.stringify(blocksMarkdown(kit.view.state.doc, all, true, write)));
  }
  expect(1).toBe(1);
});
