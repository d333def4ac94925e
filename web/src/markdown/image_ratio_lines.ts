// Image blocks on disk carry their width-to-height ratio in a comment on the next line;
// inside the editor the ratio is the image's alt text and the caption its title.
import { withPlaceholders } from './data_uri_placeholders.ts';
import { IMAGE_RATIO_COMMENT } from './markdown_blocks.ts';
import { structureParser } from './markdown_structure_parser.ts';

interface ImageLine {
  line: number;
  prefix: string;
  alt: string;
  destination: string;
  title: string;
}

const QUOTE_PREFIX = /^(?: {0,3}> ?)*/;
const NUMBER = /^(?:\d+(?:\.\d*)?|\.\d+)$/;
const MAX_RATIO = 100;

const unescape = (text: string) => text.replace(/\\([!-/:-@[-`{-~])/g, '$1');

// A ratio is a number within (0, 100]: an alt text such as "2024" is a caption.
function ratioOf(alt: string): number | null {
  if (!NUMBER.test(alt)) return null;
  const value = Number(alt);
  return value > 0 && value <= MAX_RATIO ? value : null;
}

function readBracketed(text: string, from: number, open: string, close: string): number {
  let depth = 0;
  for (let index = from; index < text.length; index += 1) {
    const char = text[index];
    if (char === '\\') index += 1;
    else if (char === open) depth += 1;
    else if (char === close && --depth === 0) return index;
  }
  return -1;
}

// Reads "![alt](destination "title")" standing alone on a line behind its quote prefix.
function readImageLine(text: string, line: number): ImageLine | null {
  const prefix = QUOTE_PREFIX.exec(text)![0];
  const rest = text.slice(prefix.length);
  if (!rest.startsWith('![')) return null;
  const altEnd = readBracketed(rest, 1, '[', ']');
  if (altEnd === -1 || rest[altEnd + 1] !== '(') return null;
  const inside = /^\(\s*(<(?:[^<>\\\n]|\\.)*>|(?:[^\s()\\]|\\.|\((?:[^\s()\\]|\\.)*\))*)(?:\s+("(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'|\((?:[^()\\]|\\.)*\)))?\s*\)\s*$/.exec(rest.slice(altEnd + 1));
  if (!inside) return null;
  const title = inside[2] ? unescape(inside[2].slice(1, -1)) : '';
  return { line, prefix, alt: unescape(rest.slice(2, altEnd)), destination: inside[1]!, title };
}

function imageLines(lines: readonly string[], text: string): ImageLine[] {
  const tokens = structureParser().parse(text, {});
  const found: ImageLine[] = [];
  tokens.forEach((token, index) => {
    const inline = tokens[index + 1];
    if (token.type !== 'paragraph_open' || !token.map || token.map[1] - token.map[0] !== 1) return;
    if (inline?.type !== 'inline' || inline.children?.length !== 1 || inline.children[0]!.type !== 'image') return;
    const image = readImageLine(lines[token.map[0]]!, token.map[0]);
    if (image) found.push(image);
  });
  return found.reverse();
}

const escapeAlt = (text: string) => text.replace(/\\/g, '\\\\').replace(/[[\]]/g, '\\$&').replace(/ *(?:\r\n|\n|\r) */g, ' ');
const escapeTitle = (text: string) => text.replace(/\\/g, '\\\\').replace(/"/g, '\\"').replace(/ *(?:\r\n|\n|\r) */g, ' ');
const ratioComment = (ratio: number) => `<!-- tiru:image-ratio=${ratio.toFixed(2)} -->`;

function commentRatio(lines: readonly string[], image: ImageLine): number | null | undefined {
  const next = lines[image.line + 1];
  if (next === undefined || QUOTE_PREFIX.exec(next)![0] !== image.prefix) return undefined;
  const match = IMAGE_RATIO_COMMENT.exec(next.slice(image.prefix.length));
  if (!match) return undefined;
  const value = Number(match[1]);
  return value > 0 ? value : null;
}

function rewrite(source: string, change: (lines: string[], image: ImageLine) => void, wanted: (image: ImageLine) => boolean): string {
  const placeholders = withPlaceholders(source.replace(/\r\n|\r/g, '\n'));
  if (!placeholders.text.includes('![')) return source;
  const lines = placeholders.text.split('\n');
  const images = imageLines(lines, placeholders.text).filter(wanted);
  if (images.length === 0) return source;
  for (const image of images) change(lines, image);
  return placeholders.restore(lines.join('\n'));
}

export function toEditorImages(markdown: string): string {
  return rewrite(
    markdown,
    (lines, image) => {
      const comment = commentRatio(lines, image);
      if (comment === undefined && ratioOf(image.alt) !== null) return;
      const ratio = comment ?? 1;
      const caption = image.alt.trim() || image.title.trim();
      const title = caption === '' ? '' : ` "${escapeTitle(caption)}"`;
      lines.splice(image.line, comment === undefined ? 1 : 2, `${image.prefix}![${ratio.toFixed(2)}](${image.destination}${title})`);
    },
    () => true,
  );
}

export function fromEditorImages(markdown: string): string {
  return rewrite(
    markdown,
    (lines, image) => {
      const hasComment = commentRatio(lines, image) !== undefined;
      if (image.destination === '' || image.destination === '<>') {
        lines.splice(image.line, hasComment ? 2 : 1);
        const blank = (index: number) => lines[index] !== undefined && lines[index]!.replace(QUOTE_PREFIX, '').trim() === '';
        if (blank(image.line - 1) && blank(image.line)) lines.splice(image.line, 1);
        return;
      }
      const ratio = ratioOf(image.alt)!;
      lines.splice(image.line, hasComment ? 2 : 1, `${image.prefix}![${escapeAlt(image.title)}](${image.destination})`, `${image.prefix}${ratioComment(ratio)}`);
    },
    (image) => ratioOf(image.alt) !== null,
  );
}
