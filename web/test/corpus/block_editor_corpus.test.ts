// @vitest-environment jsdom
// The block editor over Markdown nobody here wrote: reading then writing is stable, the
// per-block cache writes what the whole-document writer writes, and typing into one block
// through a real transaction leaves every other block's bytes as they were in the file.
import { serializerCtx } from '@milkdown/kit/core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { BlockEditorKit } from '../../src/markdown/editor/editor_kit.ts';
import { editorOutput, editorText } from '../../src/markdown/editor/initial_text.ts';
import { splitFrontMatter } from '../../src/markdown/front_matter.ts';
import { segmentCached } from '../../src/markdown/markdown_blocks.ts';
import { RoundTripSession } from '../../src/markdown/round_trip_session.ts';
import { splitLines } from '../../src/markdown/text_lines.ts';
import { load, openEditor } from '../unit/markdown_editor/editor_dom.ts';
import { commonmarkCorpus, readmeCorpus, SPELLINGS, type CorpusDocument } from './markdown_corpus.ts';

let kit: BlockEditorKit;
beforeAll(async () => {
  kit = await openEditor('');
});
afterAll(() => kit.destroy());

// Inputs that drift on a second reading, and why that is accepted.
const JUSTIFIED_DRIFT: Record<string, string> = {
  // Strong inside strong cannot exist among the editor's marks: the nesting is flattened
  // on the first reading and the flattened form is not read back the same way.
  'example 432': 'strong nested in strong',
  // A raw tag spread over indented lines is written back as a paragraph's inline HTML,
  // whose continuation lines lose their indentation on the next reading. Untouched, the
  // block keeps the file's bytes; edited, it is reported as raw HTML that gets rewritten.
  'nanoid/README.md': 'raw tag over indented lines',
  'postcss/README.md': 'raw tag over indented lines',
};

// Inputs where typing into one block also rewrites another block, and why that is accepted.
const JUSTIFIED_OTHER_BLOCKS: Record<string, string> = {
  // Behind front matter, the README's own byte-order mark starts the body: the file's block
  // reader sees a paragraph, the editor's reader drops the mark and sees a heading.
  'whatwg-url/README.md': 'byte-order mark after front matter',
};

// A package's README may also sit in another package's own node_modules.
const isJustified = (names: Record<string, string>, name: string) => Object.keys(names).some((key) => name === key || name.endsWith(`/${key}`));

interface Figures {
  documents: number;
  unreadable: number;
  notIdempotent: number;
  cacheDiffers: number;
  edits: number;
  otherBlocksChanged: number;
  examples: string[];
}

const whole = () => kit.crepe.editor.action((ctx) => ctx.get(serializerCtx)(kit.view.state.doc));

// Types a word at the end of the first textblock of the middle top-level block, which may be
// that block itself.
function typeIntoMiddleBlock(): boolean {
  const { state } = kit.view;
  const index = Math.floor(state.doc.childCount / 2);
  let offset = 0;
  for (let i = 0; i < index; i += 1) offset += state.doc.child(i).nodeSize;
  let at = -1;
  state.doc.nodesBetween(offset, offset + state.doc.child(index).nodeSize, (node, pos) => {
    if (at === -1 && node.isTextblock && node.type.name !== 'code_block') at = pos + node.nodeSize - 1;
    return at === -1;
  });
  if (at === -1) return false;
  kit.view.dispatch(state.tr.insertText(' edited', at));
  return true;
}

function check(document: CorpusDocument, spelling: string, figures: Figures): void {
  const file = SPELLINGS[spelling]!(document.text);
  const note = (what: string) => figures.examples.length < 12 && figures.examples.push(`${document.name} (${spelling}): ${what}`);
  figures.documents += 1;
  let once: string;
  try {
    load(kit, editorText(file, false));
    once = kit.serializeDocument();
    if (once !== whole()) {
      figures.cacheDiffers += 1;
      note('cache differs from the whole document');
    }
    load(kit, once);
    if (kit.serializeDocument() !== once && !isJustified(JUSTIFIED_DRIFT, document.name)) {
      figures.notIdempotent += 1;
      note('second reading writes differently');
    }
  } catch (error) {
    figures.unreadable += 1;
    note(`unreadable: ${String(error)}`);
    return;
  }

  load(kit, editorText(file, false));
  const session = new RoundTripSession(file);
  session.markReady(editorOutput(kit.serializeDocument()));
  if (!typeIntoMiddleBlock()) return;
  figures.edits += 1;
  const merged = session.next(editorOutput(kit.serializeDocument())).markdown;
  const body = file.slice(splitFrontMatter(file).prefix.length);
  const lines = splitLines(body);
  const fileBlocks = segmentCached(body);
  const kept = fileBlocks.filter((block) => merged.includes(lines.slice(block.start, block.end).join('')));
  // One block is edited; a merge may also rewrite its neighbours when the editor joins or splits them.
  if (fileBlocks.length - kept.length > 1 && !isJustified(JUSTIFIED_OTHER_BLOCKS, document.name)) {
    figures.otherBlocksChanged += 1;
    note(`${fileBlocks.length - kept.length} file blocks lost their bytes`);
  }
}

describe.each([
  ['commonmark-spec', commonmarkCorpus],
  ['node_modules READMEs', readmeCorpus],
])('the block editor on the %s corpus', (corpusName, corpus) => {
  it.each(['as written', 'CRLF', 'front matter'])('%s', (spelling) => {
    const figures: Figures = { documents: 0, unreadable: 0, notIdempotent: 0, cacheDiffers: 0, edits: 0, otherBlocksChanged: 0, examples: [] };
    for (const document of corpus()) check(document, spelling, figures);
    const { examples, ...counts } = figures;
    console.log(`${corpusName}, ${spelling}: ${JSON.stringify(counts)}${examples.length ? `\n  ${examples.join('\n  ')}` : ''}`);
    expect(counts).toMatchObject({ unreadable: 0, notIdempotent: 0, cacheDiffers: 0, otherBlocksChanged: 0 });
  });
});
