import { wordParagraphs, writeRun, type TextRun, type WordParagraph } from './docx_paragraphs';

// Writes text corrections made on the rendered page back into the Word XML they came from:
// only the text elements that carry the changed text are rewritten, everything else stays.

export interface DocxTextEdit {
  // The text node's text when editing started, and how many earlier nodes carried exactly it.
  original: string;
  occurrence: number;
  // The texts of the neighbouring nodes, which tell equal texts apart.
  before: string;
  after: string;
  replacement: string;
}

export interface EditOutcome {
  // The members' texts after the edits, in the order given.
  members: Map<string, string>;
  applied: number;
  failed: number;
}

interface Candidate {
  member: string;
  paragraph: WordParagraph;
  position: number;
}

// Tab, line feed, carriage return and the characters XML allows beyond the controls.
const XML_FORBIDDEN = /[^\t\n\r\u0020-\uD7FF\uE000-\uFFFD\u{10000}-\u{10FFFF}]/u;

export function applyTextEdits(members: Map<string, string>, edits: DocxTextEdit[]): EditOutcome {
  const texts = new Map(members);
  const paragraphs = new Map<string, WordParagraph[]>();
  const paragraphsOf = (member: string) => {
    let found = paragraphs.get(member);
    if (!found) paragraphs.set(member, (found = wordParagraphs(texts.get(member)!)));
    return found;
  };
  let applied = 0;
  let failed = 0;
  for (const edit of ordered(edits)) {
    const chosen = edit.original && !XML_FORBIDDEN.test(edit.replacement) ? choose(candidates(texts, paragraphsOf, edit.original), edit) : null;
    if (!chosen) {
      failed++;
      continue;
    }
    // The fallback copy of the same text follows, so that every reader shows the edit.
    const copies = [chosen, ...fallbackCopies(paragraphsOf(chosen.member), chosen)].sort((a, b) => b.paragraph.start - a.paragraph.start);
    const cached = paragraphsOf(chosen.member);
    texts.set(chosen.member, copies.reduce((xml, copy) => rewrite(xml, copy, edit, cached), texts.get(chosen.member)!));
    applied++;
  }
  return { members: texts, applied, failed };
}

// Grouped by original text; within a group from the highest occurrence down, so that the
// earlier matches keep their places.
function ordered(edits: DocxTextEdit[]): DocxTextEdit[] {
  const groups = new Map<string, DocxTextEdit[]>();
  for (const edit of edits) groups.set(edit.original, [...(groups.get(edit.original) ?? []), edit]);
  return [...groups.values()].flatMap((group) => group.sort((a, b) => b.occurrence - a.occurrence));
}

// The fallback paragraphs that repeat a chosen paragraph of alternative content.
function fallbackCopies(paragraphs: WordParagraph[], chosen: Candidate): Candidate[] {
  const place = chosen.paragraph.alternate;
  if (!place) return [];
  return paragraphs
    .filter(({ alternate, text }) => alternate?.fallback && alternate.group === place.group && alternate.index === place.index && text === chosen.paragraph.text)
    .map((paragraph) => ({ ...chosen, paragraph }));
}

// Fallback paragraphs are no candidates of their own: the page shows one copy of the text.
function candidates(texts: Map<string, string>, paragraphsOf: (member: string) => WordParagraph[], original: string): Candidate[] {
  const found: Candidate[] = [];
  for (const member of texts.keys()) {
    for (const paragraph of paragraphsOf(member)) {
      if (paragraph.alternate?.fallback) continue;
      for (let at = paragraph.text.indexOf(original); at >= 0; at = paragraph.text.indexOf(original, at + Math.max(1, original.length))) {
        found.push({ member, paragraph, position: at });
      }
    }
  }
  return found;
}

function score(candidate: Candidate, edit: DocxTextEdit): number {
  const { text } = candidate.paragraph;
  const before = text.slice(0, candidate.position);
  const after = text.slice(candidate.position + edit.original.length);
  let total = 0;
  if (before.endsWith(edit.before.slice(-48))) total += 8;
  else if (before.endsWith(edit.before.slice(-20))) total += 3;
  if (after.startsWith(edit.after.slice(0, 48))) total += 8;
  else if (after.startsWith(edit.after.slice(0, 20))) total += 3;
  if (runsOver(candidate, edit.original.length).length === 1) total += 1;
  return total;
}

function choose(found: Candidate[], edit: DocxTextEdit): Candidate | null {
  if (found.length <= 1) return found[0] ?? null;
  const scores = found.map((candidate) => score(candidate, edit));
  const ranked = scores.map((value, index) => ({ value, index })).sort((a, b) => b.value - a.value);
  const [best, second] = ranked as [{ value: number; index: number }, { value: number; index: number }];
  if (best.value > 0 && best.value > second.value) return found[best.index]!;
  return found[edit.occurrence] ?? null;
}

interface RunShare {
  run: TextRun;
  // The run's text span, in the paragraph's text.
  from: number;
  to: number;
}

function runsOver(candidate: Candidate, length: number): RunShare[] {
  const start = candidate.position;
  const end = start + length;
  const over: RunShare[] = [];
  let at = 0;
  for (const run of candidate.paragraph.runs) {
    const from = at;
    at += run.text.length;
    if (from < end && at > start) over.push({ run, from, to: at });
  }
  return over;
}

const codePoints = (text: string) => Array.from(text).length;

// Each run but the last keeps as many characters as it held of the match; the last takes
// the rest. Counted in code points, so that a pair of surrogates is never cut. The member's
// paragraphs follow the new text, so that later edits need not read the member again.
function rewrite(xml: string, candidate: Candidate, edit: DocxTextEdit, paragraphs: WordParagraph[]): string {
  const start = candidate.position;
  const end = start + edit.original.length;
  const over = runsOver(candidate, edit.original.length);
  const replacement = Array.from(edit.replacement);
  let taken = 0;
  const pieces = over.map((share, index) => {
    const last = index === over.length - 1;
    const held = codePoints(share.run.text.slice(Math.max(start, share.from) - share.from, Math.min(end, share.to) - share.from));
    const part = last ? replacement.slice(taken).join('') : replacement.slice(taken, taken + held).join('');
    taken += held;
    const text = share.run.text.slice(0, Math.max(0, start - share.from)) + part + share.run.text.slice(Math.max(0, end - share.from));
    return { run: share.run, text, xml: writeRun(share.run, text) };
  });
  let out = xml;
  for (const piece of pieces.reverse()) {
    out = out.slice(0, piece.run.start) + piece.xml + out.slice(piece.run.end);
    shiftAfter(paragraphs, piece.run, piece.xml.length);
    piece.run.text = piece.text;
  }
  candidate.paragraph.text = candidate.paragraph.runs.map((run) => run.text).join('');
  return out;
}

// A run's element now has `length` characters: everything after it moves.
function shiftAfter(paragraphs: WordParagraph[], changed: TextRun, length: number): void {
  const at = changed.start;
  const delta = length - (changed.end - changed.start);
  changed.end = at + length;
  for (const paragraph of paragraphs) {
    if (paragraph.start > at) paragraph.start += delta;
    if (paragraph.end > at) paragraph.end += delta;
    for (const run of paragraph.runs) {
      if (run === changed || run.start <= at) continue;
      run.start += delta;
      run.end += delta;
    }
  }
}
