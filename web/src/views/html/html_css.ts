import { folderOf } from '../../documents/paths';
import { resolveLocalReference } from './html_references';

const URL_REFERENCE = /url\(\s*(['"]?)([^'")]*)\1\s*\)/gi;
const IMPORT_STRING = /@import\s+(['"])([^'"]+)\1/gi;
const IMPORT_RULE = /@import\s+(?:url\(\s*(['"]?)([^'")]*)\1\s*\)|(['"])([^'"]*)\3)\s*([^;]*);/gi;
const MAX_IMPORT_DEPTH = 8;

export interface CssContext {
  generation: number;
  readText(path: string): Promise<string>;
}

// url(...) and @import "..." references that name local files, turned into asset URLs.
export function rewriteCssUrls(css: string, folder: string | null, generation: number): { text: string; count: number } {
  let count = 0;
  const local = (value: string) => {
    const resolved = resolveLocalReference(value, folder, generation);
    if (resolved) count += 1;
    return resolved?.url.replace(/"/g, '%22') ?? null;
  };
  const text = css
    .replace(URL_REFERENCE, (whole, _quote: string, value: string) => {
      const url = local(value);
      return url === null ? whole : `url("${url}")`;
    })
    .replace(IMPORT_STRING, (whole, _quote: string, value: string) => {
      const url = local(value);
      return url === null ? whole : `@import "${url}"`;
    });
  return { text, count };
}

// A style sheet with its local @import rules inlined (each file once, at most 8 levels; a media
// list becomes @media) and its url() references rewritten relative to its own folder.
export async function hydrateCss(css: string, folder: string | null, ctx: CssContext, seen = new Set<string>(), depth = 0): Promise<string> {
  const pieces: Array<string | Promise<string>> = [];
  let last = 0;
  for (const match of css.matchAll(IMPORT_RULE)) {
    const reference = match[2] ?? match[4] ?? '';
    const media = (match[5] ?? '').trim();
    const resolved = depth < MAX_IMPORT_DEPTH ? resolveLocalReference(reference, folder, 0) : null;
    if (!resolved || seen.has(resolved.path)) continue;
    seen.add(resolved.path);
    pieces.push(css.slice(last, match.index));
    last = match.index + match[0].length;
    pieces.push(
      ctx
        .readText(resolved.path)
        .then((text) => hydrateCss(text, folderOf(resolved.path), ctx, seen, depth + 1))
        .then((inner) => (media === '' || media === 'all' ? inner : `@media ${media} {\n${inner}\n}`))
        .catch(() => match[0]),
    );
  }
  pieces.push(css.slice(last));
  const joined = (await Promise.all(pieces)).join('');
  return rewriteCssUrls(joined, folder, ctx.generation).text;
}
