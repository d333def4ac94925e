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

const LAST_LINE_BREAK = /(?:\r\n|\n|\r)$/;
const TRAILING_BLANK_LINES = /(\r\n|\n|\r)(?:[ \t]*(?:\r\n|\n|\r))+$/;

// A CR LF pair is one line break, not a CR line followed by an LF line.
function endsWithBlankLine(text: string): boolean {
  const withoutLast = text.replace(LAST_LINE_BREAK, '');
  return withoutLast !== text && /(?:\n|\r)[ \t]*$/.test(withoutLast);
}

function separator(piece: Piece, next: Piece, ending: string): string {
  if (piece.fileIndex !== null && next.fileIndex === piece.fileIndex + 1) return '';
  if (piece.text === '' || endsWithBlankLine(piece.text)) return '';
  return LAST_LINE_BREAK.test(piece.text) ? ending : ending + ending;
}

const nonBlank = (lines: string[]) => lines.filter((line) => !isBlankLine(line)).join('');

// Lines before the first block: link reference definitions may stand there.
function leadingLines(block: SignedBlock): string {
  const own = splitLines(block.text);
  return nonBlank(own.slice(0, own.length - (block.end - block.start)));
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

  // Which file block each edited block writes verbatim, each file block once.
  const used = new Array<boolean>(fileBlocks.length).fill(false);
  const verbatim = editedBlocks.map((_block, index) => {
    const baselineIndex = editedToBaseline.get(index);
    const fileIndex = baselineIndex === undefined ? undefined : baselineToFile.get(baselineIndex);
    if (fileIndex === undefined || used[fileIndex]) return undefined;
    used[fileIndex] = true;
    return fileIndex;
  });

  // The non-blank lines around an unused file block stay, where they stood: link reference
  // definitions live there and would vanish with the block.
  const pieces: Piece[] = [];
  const keep = (text: string) => text !== '' && pieces.push({ text, fileIndex: null });
  if (fileBlocks.length > 0 && !used[0]) keep(leadingLines(fileBlocks[0]!));
  let keptUpTo = 0;
  const keepGapsBefore = (limit: number) => {
    for (; keptUpTo < limit; keptUpTo += 1) if (!used[keptUpTo]) keep(nonBlank(splitLines(fileBlocks[keptUpTo]!.gap)));
  };
  let changedBlocks = 0;
  editedBlocks.forEach((block, index) => {
    const fileIndex = verbatim[index];
    if (fileIndex === undefined) {
      changedBlocks += 1;
      pieces.push({ text: withLineEnding(block.text + block.gap, ending), fileIndex: null });
      return;
    }
    keepGapsBefore(fileIndex);
    const file = fileBlocks[fileIndex]!;
    pieces.push({ text: file.text + file.gap, fileIndex });
  });
  keepGapsBefore(fileBlocks.length);
  // A block that now ends the file leaves behind the blank lines that parted it from the next.
  const last = pieces[pieces.length - 1];
  if (last && last.fileIndex !== null && last.fileIndex < fileBlocks.length - 1) last.text = last.text.replace(TRAILING_BLANK_LINES, '$1');

  const risks = new Set<RewriteRisk>();
  fileBlocks.forEach((block, index) => {
    if (!used[index]) for (const risk of analyseRewriteRisks(block.text).risks) risks.add(risk);
  });
  const body = pieces.map((piece, index) => (index + 1 < pieces.length ? piece.text + separator(piece, pieces[index + 1]!, ending) : piece.text)).join('');
  return { markdown: split.prefix + body, changedBlocks, rewrittenRisks: [...risks] };
}
