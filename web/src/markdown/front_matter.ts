// Front matter at the head of a Markdown file.
import { splitLines } from './text_lines.ts';

export interface FrontMatter {
  format: 'yaml' | 'toml';
  raw: string;
}

export interface FrontMatterSplit {
  frontMatter: FrontMatter | null;
  body: string;
  // The file's own bytes before the body: byte-order mark, fences and the blank line after.
  // The body never starts with the byte-order mark, which is the file's business, not the editor's.
  prefix: string;
}

const stripEnding = (line: string) => line.replace(/\r\n$|\n$|\r$/, '');

export function splitFrontMatter(text: string): FrontMatterSplit {
  const bom = text.startsWith('\uFEFF') ? '\uFEFF' : '';
  const lines = splitLines(text.slice(bom.length));
  const opening = stripEnding(lines[0] ?? '').trim();
  const format = opening === '---' ? 'yaml' : opening === '+++' ? 'toml' : null;
  const closing = format === null ? -1 : lines.findIndex((line, index) => index > 0 && (stripEnding(line).trim() === opening || (format === 'yaml' && stripEnding(line).trim() === '...')));
  if (format === null || closing === -1) return { frontMatter: null, body: text.slice(bom.length), prefix: bom };
  const blankAfter = lines[closing + 1] !== undefined && stripEnding(lines[closing + 1]!) === '' ? 1 : 0;
  const prefixLines = lines.slice(0, closing + 1 + blankAfter);
  return {
    frontMatter: { format, raw: lines.slice(1, closing).map(stripEnding).join('\n') },
    body: lines.slice(closing + 1 + blankAfter).map(stripEnding).join('\n') + (closing + 1 + blankAfter < lines.length && /[\r\n]$/.test(text) ? '\n' : ''),
    prefix: bom + prefixLines.join(''),
  };
}

// The body exactly as the file writes it (line endings kept), for byte-preserving merges.
export function rawBody(text: string, split: FrontMatterSplit): string {
  return text.slice(split.prefix.length);
}
