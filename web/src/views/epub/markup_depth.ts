// How deeply a chapter's elements nest, judged from its text before any parser sees it: the
// engine's HTML parser takes time quadratic in the depth beyond its own limit, so a chapter
// nested 100,000 deep would hang the page.

export const MAX_CHAPTER_DEPTH = 2_000;

const VOID = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
const TAG = /<!--[\s\S]*?-->|<!\[CDATA\[[\s\S]*?\]\]>|<(\/?)([A-Za-z][^\s/>]*)[^>]*?(\/?)>/g;

export function exceedsDepth(text: string, limit = MAX_CHAPTER_DEPTH): boolean {
  let depth = 0;
  for (const [, closing, name, selfClosing] of text.matchAll(TAG)) {
    if (!name) continue;
    if (closing) depth = Math.max(0, depth - 1);
    else if (!selfClosing && !VOID.has(name.toLowerCase()) && ++depth > limit) return true;
  }
  return false;
}
