// Front matter as key and value pairs for the front matter box. Reading is bounded: YAML
// aliases can make a small text flatten into a huge one, so past the caps there are no
// entries and the box shows the raw text.
import { FAILSAFE_SCHEMA, load } from 'js-yaml';
import type { FrontMatter } from './front_matter.ts';

export interface FrontMatterEntry {
  key: string;
  value: string;
}

const MAX_ENTRIES = 500;
const MAX_DEPTH = 16;
const MAX_VALUE_LENGTH = 10_000;
const MAX_ALIASES = 100;

class OverCap extends Error {}

function bounded(value: string): string {
  if (value.length > MAX_VALUE_LENGTH) throw new OverCap();
  return value;
}

// JSON of an object inside a list, written piece by piece so that its size is bounded.
function boundedJson(value: unknown, depth: number, budget: { left: number }): string {
  if (depth > MAX_DEPTH) throw new OverCap();
  const spend = (text: string) => {
    budget.left -= text.length;
    if (budget.left < 0) throw new OverCap();
    return text;
  };
  if (value === null || typeof value !== 'object') return spend(JSON.stringify(value ?? null));
  if (Array.isArray(value)) return `[${value.map((item) => boundedJson(item, depth + 1, budget)).join(',')}]`;
  return `{${Object.entries(value).map(([key, item]) => `${spend(JSON.stringify(key))}:${boundedJson(item, depth + 1, budget)}`).join(',')}}`;
}

function listText(items: unknown[], depth: number): string {
  const budget = { left: MAX_VALUE_LENGTH };
  const parts = items.map((item) => (item !== null && typeof item === 'object' ? boundedJson(item, depth + 1, budget) : String(item ?? '')));
  return bounded(parts.join(', '));
}

function flatten(value: unknown, prefix: string, depth: number, entries: FrontMatterEntry[]): void {
  if (depth > MAX_DEPTH) throw new OverCap();
  const add = (entry: FrontMatterEntry) => {
    if (entries.push(entry) > MAX_ENTRIES) throw new OverCap();
  };
  if (Array.isArray(value)) return add({ key: prefix, value: listText(value, depth) });
  if (value === null || value === undefined) return add({ key: prefix, value: '' });
  if (typeof value !== 'object') return add({ key: prefix, value: bounded(String(value)) });
  for (const [key, item] of Object.entries(value)) flatten(item, prefix === '' ? key : `${prefix}.${key}`, depth + 1, entries);
}

function yamlEntries(raw: string): FrontMatterEntry[] {
  const document = load(raw, { schema: FAILSAFE_SCHEMA, maxAliases: MAX_ALIASES });
  if (document === null || document === undefined) return [];
  const entries: FrontMatterEntry[] = [];
  if (typeof document !== 'object') return [{ key: 'value', value: bounded(String(document)) }];
  flatten(document, '', 0, entries);
  return entries;
}

const unbalanced = (text: string): boolean => {
  let depth = 0;
  let quote: string | null = null;
  for (let index = 0; index < text.length; index += 1) {
    const char = text[index]!;
    if (quote) {
      if (char === '\\' && quote === '"') index += 1;
      else if (text.startsWith(quote, index)) {
        index += quote.length - 1;
        quote = null;
      }
    } else if (text.startsWith('"""', index) || text.startsWith("'''", index)) {
      quote = text.slice(index, index + 3);
      index += 2;
    } else if (char === '"' || char === "'") quote = char;
    else if (char === '[' || char === '{') depth += 1;
    else if (char === ']' || char === '}') depth -= 1;
  }
  return quote !== null || depth > 0;
};

function withoutComment(line: string): string {
  let quote: string | null = null;
  for (let index = 0; index < line.length; index += 1) {
    const char = line[index]!;
    if (quote) {
      if (char === '\\' && quote === '"') index += 1;
      else if (char === quote) quote = null;
    } else if (char === '"' || char === "'") quote = char;
    else if (char === '#') return line.slice(0, index);
  }
  return line;
}

function tomlValue(text: string): string {
  const value = text.trim();
  if (value.startsWith('"""') || value.startsWith("'''")) return value.slice(3, -3).trim();
  if (value.startsWith('[')) return splitArray(value.slice(1, value.lastIndexOf(']'))).map(tomlValue).join(', ');
  if (value.startsWith("'")) return value.slice(1, value.lastIndexOf("'"));
  if (value.startsWith('"')) {
    try {
      return JSON.parse(value) as string;
    } catch {
      return value.slice(1, value.lastIndexOf('"')).replace(/\\n/g, '\n').replace(/\\t/g, '\t');
    }
  }
  return value.replace(/\r?\n/g, ' ');
}

function splitArray(inside: string): string[] {
  const items: string[] = [];
  let current = '';
  for (const char of inside) {
    if (char === ',' && !unbalanced(current)) {
      items.push(current);
      current = '';
    } else current += char;
  }
  if (current.trim() !== '') items.push(current);
  return items.filter((item) => item.trim() !== '');
}

function tomlEntries(raw: string): FrontMatterEntry[] {
  const entries: FrontMatterEntry[] = [];
  const lines = raw.split('\n');
  let prefix = '';
  for (let index = 0; index < lines.length; index += 1) {
    const line = withoutComment(lines[index]!).trim();
    if (line === '') continue;
    const header = /^\[\[?\s*([^\]]+?)\s*\]\]?$/.exec(line);
    if (header) {
      prefix = header[1]!.split('.').map((part) => part.trim().replace(/^["']|["']$/g, '')).join('.');
      continue;
    }
    const pair = /^([^=]+?)\s*=\s*(.*)$/.exec(line);
    if (!pair) continue;
    let value = pair[2]!;
    while (unbalanced(value) && index + 1 < lines.length) value += `\n${lines[++index]}`;
    const key = pair[1]!.trim().replace(/^["']|["']$/g, '');
    if (entries.push({ key: prefix === '' ? key : `${prefix}.${key}`, value: bounded(tomlValue(value)) }) > MAX_ENTRIES) throw new OverCap();
  }
  return entries;
}

export function frontMatterEntries(frontMatter: FrontMatter): FrontMatterEntry[] {
  try {
    return frontMatter.format === 'yaml' ? yamlEntries(frontMatter.raw) : tomlEntries(frontMatter.raw);
  } catch {
    return [];
  }
}
