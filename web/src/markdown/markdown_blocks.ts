// Cuts a Markdown text into top-level blocks with the lines between them, and signs each
// block by the text it renders to, so that re-spelled syntax still pairs up.
import type { Token } from 'markdown-it';
import { withPlaceholders } from './data_uri_placeholders.ts';
import { structureParser } from './markdown_structure_parser.ts';
import { splitLines } from './text_lines.ts';

export type BlockKind = 'heading' | 'paragraph' | 'fence' | 'code' | 'list' | 'quote' | 'table' | 'hr' | 'html' | 'other';

export interface MarkdownBlock {
  kind: BlockKind;
  start: number;
  end: number;
  text: string;
  gap: string;
}

export interface SignedBlock extends MarkdownBlock {
  // The text the block renders to, white space collapsed: two blocks pair only when equal.
  rendered: string;
  // Kind and the first letters and digits of the rendered text: the matching key.
  signature: string;
}

const KIND_BY_TOKEN: Record<string, BlockKind> = {
  heading_open: 'heading',
  paragraph_open: 'paragraph',
  fence: 'fence',
  code_block: 'code',
  bullet_list_open: 'list',
  ordered_list_open: 'list',
  blockquote_open: 'quote',
  table_open: 'table',
  hr: 'hr',
  html_block: 'html',
};

export const IMAGE_RATIO_COMMENT = /^[ \t]*<!-- tiru:image-ratio=(\d+(?:\.\d*)?|\.\d+) -->[ \t]*$/;
const SIGNATURE_LENGTH = 240;

interface Span {
  kind: BlockKind;
  start: number;
  end: number;
  tokens: Token[];
}

// Top-level block spans with their own tokens.
function blockSpans(tokens: Token[], lineCount: number): Span[] {
  const spans: Span[] = [];
  for (let index = 0; index < tokens.length; index += 1) {
    const token = tokens[index]!;
    if (token.level !== 0 || token.nesting === -1) continue;
    let close = index;
    if (token.nesting === 1) {
      let depth = 0;
      for (; close < tokens.length; close += 1) {
        depth += tokens[close]!.nesting;
        if (depth === 0) break;
      }
    }
    const own = tokens.slice(index, close + 1);
    index = close;
    if (!token.map) continue;
    const start = token.map[0];
    const end = Math.min(token.map[1], lineCount);
    const previous = spans.at(-1);
    if (end <= start || (previous && start < previous.end)) continue;
    if (previous?.kind === 'paragraph' && token.type === 'html_block' && start === previous.end && end === start + 1 && IMAGE_RATIO_COMMENT.test(token.content.trimEnd())) {
      previous.end = end;
      previous.tokens.push(...own);
      continue;
    }
    spans.push({ kind: KIND_BY_TOKEN[token.type] ?? 'other', start, end, tokens: own });
  }
  return spans;
}

function renderedText(span: Span, env: Record<string, unknown>): string {
  const parser = structureParser();
  const html = parser.renderer.render(span.tokens, parser.options, env);
  // Tags go without a trace: the writer spells a bare address as an autolink, and a space
  // where its tags stood would part it from the file's own spelling. Block tags are followed
  // by a line feed in the output, so words of separate blocks stay apart.
  const text = parser.utils.unescapeAll(html.replace(/<[^>]*>/g, ''));
  return text.replace(/\s+/g, ' ').trim();
}

function signatureOf(kind: BlockKind, rendered: string): string {
  const group = kind === 'fence' ? 'code' : kind;
  const letters = rendered.toLowerCase().match(/[\p{L}\p{N}]+/gu)?.join('') ?? '';
  return `${group}:${letters.slice(0, SIGNATURE_LENGTH)}`;
}

function segmentSigned(text: string): SignedBlock[] {
  const lines = splitLines(text);
  if (text === '') return [];
  const placeholders = withPlaceholders(text);
  const env: Record<string, unknown> = {};
  const spans = blockSpans(structureParser().parse(placeholders.text, env), lines.length);
  if (spans.length === 0) {
    return [{ kind: 'other', start: 0, end: lines.length, text, gap: '', rendered: text.replace(/\s+/g, ' ').trim(), signature: signatureOf('other', text) }];
  }
  return spans.map((span, index) => {
    const textStart = index === 0 ? 0 : span.start;
    const gapEnd = spans[index + 1]?.start ?? lines.length;
    const rendered = renderedText(span, env);
    return {
      kind: span.kind,
      start: span.start,
      end: span.end,
      text: lines.slice(textStart, span.end).join(''),
      gap: lines.slice(span.end, gapEnd).join(''),
      rendered,
      signature: signatureOf(span.kind, rendered),
    };
  });
}

const CACHE_SIZE = 4;
const cache = new Map<string, SignedBlock[]>();

// Segmentation of texts seen again (the file text and the baseline) comes from a small cache.
export function segmentCached(text: string): SignedBlock[] {
  const hit = cache.get(text);
  if (hit) {
    cache.delete(text);
    cache.set(text, hit);
    return hit;
  }
  const blocks = segmentSigned(text);
  cache.set(text, blocks);
  if (cache.size > CACHE_SIZE) cache.delete(cache.keys().next().value!);
  return blocks;
}

export function segmentFresh(text: string): SignedBlock[] {
  return segmentSigned(text);
}

export function segmentMarkdown(text: string): MarkdownBlock[] {
  return segmentFresh(text).map(({ kind, start, end, text: blockText, gap }) => ({ kind, start, end, text: blockText, gap }));
}
