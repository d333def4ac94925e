// Writes the editor's Markdown back into the file's own text: every block the user did not
// touch keeps its bytes, only changed or new blocks take the editor's spelling.
import { splitFrontMatter } from './front_matter.ts';
import { segmentCached, segmentFresh, type SignedBlock } from './markdown_blocks.ts';
import { analyseRewriteRisks, type RewriteRisk } from './rewrite_risks.ts';
import { matchSequences } from './sequence_match.ts';
import { dominantLineEnding, isBlankLine, splitLines, withLineEnding } from './text_lines.ts';

export interface MergeResult {
  markdown: string;
  changedBlocks: number;
  rewrittenRisks: RewriteRisk[];
}

interface Piece {
  text: string;
  // Index of the file block written verbatim, for blocks adjacent in the file.
  fileIndex: number | null;
}

const ENDS_WITH_BLANK_LINE = /(?:\r\n|\n|\r)[ \t]*(?:\r\n|\n|\r)$/;
const ENDS_WITH_LINE_BREAK = /(?:\r\n|\n|\r)$/;

function separator(piece: Piece, next: Piece, ending: string): string {
  if (piece.fileIndex !== null && next.fileIndex === piece.fileIndex + 1) return '';
  if (piece.text === '' || ENDS_WITH_BLANK_LINE.test(piece.text)) return '';
  return ENDS_WITH_LINE_BREAK.test(piece.text) ? ending : ending + ending;
}

// Lines of an unused file block that lie outside the block itself and carry something:
// link reference definitions live there and would vanish with the block.
function keptLines(block: SignedBlock, isFirst: boolean): string {
  const own = splitLines(block.text);
  const leading = isFirst ? own.slice(0, own.length - (block.end - block.start)) : [];
  return [...leading, ...splitLines(block.gap)].filter((line) => !isBlankLine(line)).join('');
}

const withoutTrailingSpace = (block: SignedBlock) => block.text.replace(/\s+$/, '');

export function mergeEdited(original: string, baseline: string, edited: string): MergeResult {
  if (edited === baseline) return { markdown: original, changedBlocks: 0, rewrittenRisks: [] };
  const split = splitFrontMatter(original);
  const fileBody = original.slice(split.prefix.length);
  const ending = dominantLineEnding(fileBody);
  const fileBlocks = segmentCached(fileBody);
  const baselineBlocks = segmentCached(baseline);
  const editedBlocks = segmentFresh(edited);

  const baselineToFile = matchSequences(
    fileBlocks,
    baselineBlocks,
    (file, base) => file.signature === base.signature && file.rendered === base.rendered,
    (file) => file.signature,
    (base) => base.signature,
  );
  const editedToBaseline = matchSequences(
    baselineBlocks,
    editedBlocks,
    (base, next) => withoutTrailingSpace(base) === withoutTrailingSpace(next),
    withoutTrailingSpace,
    withoutTrailingSpace,
  );

  const used = new Array<boolean>(fileBlocks.length).fill(false);
  const pieces: Piece[] = [];
  let changedBlocks = 0;
  let keptUpTo = 0;
  const keepUnusedBefore = (limit: number) => {
    for (; keptUpTo < limit; keptUpTo += 1) {
      if (used[keptUpTo]) continue;
      const kept = keptLines(fileBlocks[keptUpTo]!, keptUpTo === 0);
      if (kept !== '') pieces.push({ text: kept, fileIndex: null });
    }
  };
  editedBlocks.forEach((block, index) => {
    const baselineIndex = editedToBaseline.get(index);
    const fileIndex = baselineIndex === undefined ? undefined : baselineToFile.get(baselineIndex);
    if (fileIndex !== undefined && !used[fileIndex]) {
      used[fileIndex] = true;
      keepUnusedBefore(fileIndex);
      const file = fileBlocks[fileIndex]!;
      pieces.push({ text: file.text + file.gap, fileIndex });
      return;
    }
    changedBlocks += 1;
    pieces.push({ text: withLineEnding(block.text + block.gap, ending), fileIndex: null });
  });
  keepUnusedBefore(fileBlocks.length);

  const risks = new Set<RewriteRisk>();
  fileBlocks.forEach((block, index) => {
    if (!used[index]) for (const risk of analyseRewriteRisks(block.text).risks) risks.add(risk);
  });
  const body = pieces.map((piece, index) => (index + 1 < pieces.length ? piece.text + separator(piece, pieces[index + 1]!, ending) : piece.text)).join('');
  return { markdown: split.prefix + body, changedBlocks, rewrittenRisks: [...risks] };
}
