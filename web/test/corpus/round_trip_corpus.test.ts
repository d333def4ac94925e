// Reading, editing one block and writing back, over Markdown nobody here wrote.
import { describe, expect, it } from 'vitest';
import { splitFrontMatter } from '../../src/markdown/front_matter.ts';
import { segmentCached, type MarkdownBlock } from '../../src/markdown/markdown_blocks.ts';
import { structureParser } from '../../src/markdown/markdown_structure_parser.ts';
import { RoundTripSession } from '../../src/markdown/round_trip_session.ts';
import { splitLines } from '../../src/markdown/text_lines.ts';
import { commonmarkCorpus, readmeCorpus, SPELLINGS, type CorpusDocument } from './markdown_corpus.ts';

// Stands in for the editor: every block re-written on its own, blank lines between them.
function editorSerialisation(body: string): string {
  return segmentCached(body.replace(/\r\n|\r/g, '\n')).map((block) => (block.text + block.gap).trimEnd()).join('\n\n') + '\n';
}

const nonBlankLines = (text: string) => text.split(/\r\n|\n|\r/).filter((line) => line.trim() !== '');
const render = (text: string) => structureParser().render(text.replace(/^\uFEFF/, ''));

interface Figures {
  documents: number;
  edits: number;
  changedBytesWithoutEdit: number;
  otherBlocksChanged: number;
  otherLinesChanged: number;
  renderChangedWithoutRisk: number;
  examples: string[];
}

function check(document: CorpusDocument, spelling: string, figures: Figures): void {
  const file = SPELLINGS[spelling]!(document.text);
  const split = splitFrontMatter(file);
  const fileBody = file.slice(split.prefix.length);
  const baseline = editorSerialisation(split.body);
  const session = new RoundTripSession(file);
  session.markReady(baseline);
  figures.documents += 1;
  if (session.next(baseline).markdown !== file) figures.changedBytesWithoutEdit += 1;

  const fileBlocks = segmentCached(fileBody);
  const editorBlocks = segmentCached(baseline);
  if (editorBlocks.length === 0 || fileBlocks.length !== editorBlocks.length) return;
  const edited = Math.floor(editorBlocks.length / 2);
  const marker = `Edited paragraph ${edited}.`;
  const editedText = editorBlocks.map((block, index) => (index === edited ? marker : (block.text + block.gap).trimEnd())).join('\n\n') + '\n';
  const merged = session.next(editedText).markdown;
  figures.edits += 1;
  const note = (what: string) => figures.examples.length < 12 && figures.examples.push(`${document.name} (${spelling}): ${what}`);

  const bodyLines = splitLines(fileBody);
  const ownText = (block: MarkdownBlock) => bodyLines.slice(block.start, block.end).join('');
  // Every other block keeps its bytes, in order.
  let position = 0;
  for (const [index, block] of fileBlocks.entries()) {
    if (index === edited) continue;
    const at = merged.indexOf(ownText(block), position);
    if (at === -1) {
      figures.otherBlocksChanged += 1;
      note(`block ${index} lost its bytes`);
      break;
    }
    position = at + ownText(block).length;
  }
  // No other non-blank line changes.
  const { start, end } = fileBlocks[edited]!;
  const expectedLines = nonBlankLines(split.prefix + [...bodyLines.slice(0, start), ...bodyLines.slice(end)].join(''));
  const mergedLines = nonBlankLines(merged).filter((line) => line.replace(/^\uFEFF/, '') !== marker);
  if (mergedLines.join('\n') !== expectedLines.join('\n')) {
    figures.otherLinesChanged += 1;
    note('other lines changed');
  }
  // Without a reported risk, the rest renders as before.
  if (session.rewriteInfo().rewrittenRisks.length === 0) {
    const expected = `${bodyLines.slice(0, start).join('')}\n\n${marker}\n\n${bodyLines.slice(end).join('')}`;
    if (render(splitFrontMatter(merged).body) !== render(expected)) {
      figures.renderChangedWithoutRisk += 1;
      note('rendering of the rest changed');
    }
  }
}

describe.each([
  ['commonmark-spec', commonmarkCorpus],
  ['node_modules READMEs', readmeCorpus],
])('the %s corpus', (corpusName, load) => {
  it.each(Object.keys(SPELLINGS))('round-trips %s', (spelling) => {
    const figures: Figures = { documents: 0, edits: 0, changedBytesWithoutEdit: 0, otherBlocksChanged: 0, otherLinesChanged: 0, renderChangedWithoutRisk: 0, examples: [] };
    for (const document of load()) check(document, spelling, figures);
    const { examples, ...counts } = figures;
    console.log(`${corpusName}, ${spelling}: ${JSON.stringify(counts)}${examples.length ? `\n  ${examples.join('\n  ')}` : ''}`);
    expect(figures.documents).toBeGreaterThan(0);
    expect(counts).toMatchObject({ changedBytesWithoutEdit: 0, otherBlocksChanged: 0, otherLinesChanged: 0, renderChangedWithoutRisk: 0 });
  });
});
