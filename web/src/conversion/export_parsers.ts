// The two markdown-it set-ups of the exports, both with the CJK-friendly emphasis rules.
import markdownIt, { type MarkdownIt } from 'markdown-it';
import cjkFriendly from 'markdown-it-cjk-friendly';

let wordParser: MarkdownIt | null = null;
let textParser: MarkdownIt | null = null;

// Raw HTML is not read: a Word file cannot hold it.
export function wordExportParser(): MarkdownIt {
  wordParser ??= markdownIt({ html: false, linkify: true, typographer: true }).use(cjkFriendly);
  return wordParser;
}

// Raw HTML is read so that its text is kept; quotes and dashes stay as typed.
export function textExportParser(): MarkdownIt {
  textParser ??= markdownIt({ html: true, linkify: true, typographer: false }).use(cjkFriendly);
  return textParser;
}
