// Shared reading of HTML islands in Markdown: the strict tag scan done before any DOM
// parsing, and finding balanced islands by their marker attribute.
export interface IslandTagRules {
  root: string;
  allowed: ReadonlySet<string>;
  voids: ReadonlySet<string>;
}

const TAG = /<(\/?)([A-Za-z][A-Za-z0-9]*)([^<>]*)>/y;

// True when every tag is allowed and properly nested, no stray < or > stands in text,
// and the whole source is one root element.
export function scanIslandTags(source: string, rules: IslandTagRules): boolean {
  const text = source.trim();
  if (!text.toLowerCase().startsWith(`<${rules.root}`) || !text.toLowerCase().endsWith(`</${rules.root}>`)) return false;
  const stack: string[] = [];
  let position = 0;
  let closedRoot = false;
  while (position < text.length) {
    const next = text.indexOf('<', position);
    const between = text.slice(position, next === -1 ? text.length : next);
    if (between.includes('>') || (closedRoot && between.trim() !== '')) return false;
    if (next === -1) break;
    if (closedRoot) return false;
    TAG.lastIndex = next;
    const match = TAG.exec(text);
    if (!match) return false;
    position = TAG.lastIndex;
    const closing = match[1] === '/';
    const name = match[2]!.toLowerCase();
    const rest = match[3]!;
    if (!rules.allowed.has(name)) return false;
    if (closing) {
      if (rest.trim() !== '' || rules.voids.has(name) || stack.pop() !== name) return false;
      closedRoot = stack.length === 0;
      continue;
    }
    if (stack.length === 0 && name !== rules.root) return false;
    const selfClosing = rest.trimEnd().endsWith('/');
    if (rules.voids.has(name)) continue;
    if (selfClosing) return false;
    stack.push(name);
  }
  return stack.length === 0 && closedRoot;
}

export interface IslandRange {
  start: number;
  end: number;
  source: string;
}

export type FindResult = { ok: true; islands: IslandRange[] } | { ok: false };

export function findIslands(markdown: string, tag: string, marker: string): FindResult {
  const opening = new RegExp(`<${tag}\\b[^>]*>`, 'gi');
  const markerAttribute = new RegExp(`\\s${marker}\\s*=\\s*["']`, 'i');
  const counter = new RegExp(`<${tag}\\b[^>]*>|</${tag}\\s*>`, 'gi');
  const islands: IslandRange[] = [];
  let coveredUntil = 0;
  for (const match of markdown.matchAll(opening)) {
    if (match.index < coveredUntil || !markerAttribute.test(match[0])) continue;
    counter.lastIndex = match.index;
    let depth = 0;
    let end = -1;
    for (let tagMatch = counter.exec(markdown); tagMatch; tagMatch = counter.exec(markdown)) {
      depth += tagMatch[0].startsWith('</') ? -1 : 1;
      if (depth === 0) {
        end = counter.lastIndex;
        break;
      }
    }
    if (end === -1) return { ok: false };
    islands.push({ start: match.index, end, source: markdown.slice(match.index, end) });
    coveredUntil = end;
  }
  return { ok: true, islands };
}

export type StripResult = { ok: true; text: string; removed: number } | { ok: false };

// Removes every island; fails when one is unbalanced or does not read as valid.
export function stripIslands(markdown: string, found: FindResult, isValid: (source: string) => boolean): StripResult {
  if (!found.ok) return { ok: false };
  let text = '';
  let position = 0;
  for (const island of found.islands) {
    if (!isValid(island.source)) return { ok: false };
    text += markdown.slice(position, island.start);
    position = island.end;
  }
  return { ok: true, text: text + markdown.slice(position), removed: found.islands.length };
}
