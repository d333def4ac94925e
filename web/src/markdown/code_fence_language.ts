// Changes the language word of one fenced code block in a Markdown text, touching only its
// opening line. The block is found by its content and old language among the text's real
// fences, so indented code, "$$" blocks and fences in quotes or lists never shift the count.
import { splitFrontMatter } from './front_matter.ts';
import { structureParser } from './markdown_structure_parser.ts';
import { splitLines } from './text_lines.ts';

export interface FenceRetag {
  // The block's text as the editor holds it (no final line break).
  code: string;
  oldLanguage: string;
  newLanguage: string;
  // Which of the editor's code blocks with this same text and language it is, and how many
  // there are: the text must hold exactly as many matching fences.
  occurrence: number;
  occurrences: number;
}

interface Fence {
  line: number;
  markup: string;
}

const firstWord = (info: string) => info.trim().split(/\s+/)[0] ?? '';

function matchingFences(body: string, code: string, language: string): Fence[] {
  return structureParser()
    .parse(body, {})
    .filter((token) => token.type === 'fence' && token.map !== null && token.content.replace(/\n$/, '') === code && firstWord(token.info) === language)
    .map((token) => ({ line: token.map![0], markup: token.markup }));
}

// The opening line with its first info word replaced; null when the line does not read as
// that fence with that word.
function retagLine(line: string, markup: string, oldLanguage: string, newLanguage: string): string | null {
  const at = line.indexOf(markup);
  if (at < 0) return null;
  const head = line.slice(0, at + markup.length);
  const rest = line.slice(head.length);
  const [, spaces = '', word = '', tail = ''] = /^([ \t]*)(\S*)([\s\S]*)$/.exec(rest)!;
  if (word !== oldLanguage) return null;
  if (newLanguage === '') return head + spaces + tail.replace(/^[ \t]+/, '');
  return head + spaces + newLanguage + tail;
}

export function retagFence(markdown: string, change: FenceRetag): string | null {
  if (/\s/.test(change.newLanguage) || /[`]/.test(change.newLanguage)) return null;
  const split = splitFrontMatter(markdown);
  const body = markdown.slice(split.prefix.length);
  const fences = matchingFences(body, change.code, change.oldLanguage);
  if (fences.length !== change.occurrences) return null;
  const fence = fences[change.occurrence];
  if (!fence) return null;
  const lines = splitLines(body);
  const line = lines[fence.line];
  const retagged = line === undefined ? null : retagLine(line, fence.markup, change.oldLanguage, change.newLanguage);
  if (retagged === null) return null;
  lines[fence.line] = retagged;
  return split.prefix + lines.join('');
}
