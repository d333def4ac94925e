// Image references in Markdown text (image targets and img sources, never inside code),
// rewritten for copies leaving the document and for exports that must carry the pictures.
import { absoluteFromDocument, isRelativeImageReference, withoutQueryAndFragment } from './image_sources.ts';

export interface ImageReference {
  // The target as written, without angle brackets.
  target: string;
  start: number;
  end: number;
  form: 'markdown' | 'html';
}

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const IMG_SOURCE = /<img\b[^>]*?\ssrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+))/gi;
const LOCAL_EXTENSION = /\.(?:png|jpe?g|gif|webp|bmp|avif|svg|heic|tiff?)$/i;
const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const DRIVE = /^[A-Za-z]:[\\/]/;

// The end of a bare target with balanced parentheses, from `from`.
function bareTargetEnd(text: string, from: number): number {
  let depth = 0;
  for (let at = from; at < text.length; at += 1) {
    const character = text[at]!;
    if (character === '\\') at += 1;
    else if (character === '(') depth += 1;
    else if (character === ')') {
      if (depth === 0) return at;
      depth -= 1;
    } else if (/\s/.test(character)) return at;
  }
  return text.length;
}

function markdownTargets(line: string, offset: number, found: ImageReference[]): void {
  for (let at = line.indexOf('!['); at !== -1; at = line.indexOf('![', at + 2)) {
    const close = line.indexOf('](', at + 2);
    if (close === -1) return;
    let start = close + 2;
    while (line[start] === ' ') start += 1;
    if (line[start] === '<') {
      const end = line.indexOf('>', start + 1);
      if (end === -1) continue;
      found.push({ target: line.slice(start + 1, end), start: offset + start, end: offset + end + 1, form: 'markdown' });
    } else {
      const end = bareTargetEnd(line, start);
      if (end > start) found.push({ target: line.slice(start, end), start: offset + start, end: offset + end, form: 'markdown' });
    }
  }
}

function htmlSources(line: string, offset: number, found: ImageReference[]): void {
  for (const match of line.matchAll(IMG_SOURCE)) {
    const value = match[1] ?? match[2] ?? match[3] ?? '';
    const valueStart = match.index! + match[0].length - value.length - (match[3] === undefined ? 1 : 0);
    const quoted = match[3] === undefined;
    found.push({ target: value, start: offset + valueStart - (quoted ? 1 : 0), end: offset + valueStart + value.length + (quoted ? 1 : 0), form: 'html' });
  }
}

// Inline code spans blanked out, same length, so nothing inside them is found.
function withoutCodeSpans(line: string): string {
  return line.replace(/(`+)([\s\S]*?[^`])\1(?!`)/g, (whole) => ' '.repeat(whole.length));
}

export function findImageReferences(text: string): ImageReference[] {
  const found: ImageReference[] = [];
  let fence: string | null = null;
  let offset = 0;
  for (const line of text.split('\n')) {
    const marker = FENCE.exec(line)?.[1];
    if (fence !== null) {
      if (marker && marker[0] === fence[0] && marker.length >= fence.length && line.trim() === marker) fence = null;
    } else if (marker) {
      fence = marker;
    } else {
      const visible = withoutCodeSpans(line);
      markdownTargets(visible, offset, found);
      htmlSources(visible, offset, found);
    }
    offset += line.length + 1;
  }
  return found.sort((a, b) => a.start - b.start);
}

const markdownTarget = (path: string): string => (/[\s()]/.test(path) ? `<${path}>` : path);
const htmlSource = (value: string): string => `"${value.replace(/"/g, '%22')}"`;

export function replaceImageReferences(text: string, replacement: (reference: ImageReference) => string | null): string {
  let result = '';
  let last = 0;
  for (const reference of findImageReferences(text)) {
    const value = replacement(reference);
    if (value === null) continue;
    result += text.slice(last, reference.start) + value;
    last = reference.end;
  }
  return result + text.slice(last);
}

// Relative image references made absolute in the document's folder, for a copy going elsewhere.
export function absoluteImageReferences(text: string, documentPath: string | null): string {
  if (!documentPath) return text;
  return replaceImageReferences(text, (reference) => {
    const target = reference.form === 'html' ? reference.target : reference.target.trim();
    if (!isRelativeImageReference(target)) return null;
    const path = absoluteFromDocument(target, documentPath);
    return reference.form === 'markdown' ? markdownTarget(path) : htmlSource(path);
  });
}

function isLocalImageReference(target: string): boolean {
  const path = withoutQueryAndFragment(target.trim());
  if (path === '' || path.startsWith('//') || path.startsWith('\\\\')) return false;
  if (SCHEME.test(path) && !DRIVE.test(path)) return false;
  return LOCAL_EXTENSION.test(path);
}

// Local images handed to `convert` (each path once) and replaced by its answers; a failed
// conversion leaves that reference as it was.
export async function inlineLocalImages(markdown: string, documentPath: string | null, convert: (path: string) => Promise<string>): Promise<string> {
  if (!documentPath) return markdown;
  const paths = new Map<string, Promise<string | null>>();
  const pathOf = (reference: ImageReference) => (isLocalImageReference(reference.target) ? absoluteFromDocument(reference.target, documentPath) : null);
  for (const reference of findImageReferences(markdown)) {
    const path = pathOf(reference);
    if (path !== null && !paths.has(path)) paths.set(path, convert(path).catch(() => null));
  }
  const answers = new Map<string, string | null>();
  for (const [path, answer] of paths) answers.set(path, await answer);
  return replaceImageReferences(markdown, (reference) => {
    const path = pathOf(reference);
    const answer = path === null ? null : answers.get(path);
    if (!answer) return null;
    return reference.form === 'markdown' ? `<${answer}>` : htmlSource(answer);
  });
}

