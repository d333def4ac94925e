// Markdown written by others, loaded at test time: the examples and text of the
// commonmark-spec package and every README in the project's node_modules, each also in
// the spellings files come in (CRLF, lone CR, byte-order mark, no final newline, front matter).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

export interface CorpusDocument {
  name: string;
  text: string;
}

const require = createRequire(import.meta.url);
const nodeModules = join(import.meta.dirname, '../../node_modules');

export function commonmarkCorpus(): CorpusDocument[] {
  const spec = require('commonmark-spec') as { text: string; tests: { markdown: string; number: number }[] };
  return [
    { name: 'spec.txt', text: spec.text },
    ...spec.tests.map((test) => ({ name: `example ${test.number}`, text: test.markdown.replace(/→/g, '\t') })),
  ];
}

function readmes(folder: string, depth: number, found: CorpusDocument[]): void {
  for (const entry of readdirSync(folder)) {
    const path = join(folder, entry);
    if (/^readme(\.[a-z]+)?\.md$/i.test(entry) && statSync(path).isFile()) found.push({ name: path.slice(nodeModules.length + 1), text: readFileSync(path, 'utf8') });
    else if (depth > 0 && !entry.startsWith('.') && statSync(path).isDirectory()) readmes(path, depth - 1, found);
  }
}

export function readmeCorpus(): CorpusDocument[] {
  const found: CorpusDocument[] = [];
  readmes(nodeModules, 3, found);
  return found.sort((a, b) => a.name.localeCompare(b.name));
}

export const SPELLINGS: Record<string, (text: string) => string> = {
  'as written': (text) => text,
  CRLF: (text) => text.replace(/\r\n|\r|\n/g, '\r\n'),
  'lone CR': (text) => text.replace(/\r\n|\r|\n/g, '\r'),
  'byte-order mark': (text) => `\uFEFF${text}`,
  'no final newline': (text) => text.replace(/(?:\r\n|\r|\n)+$/, ''),
  'front matter': (text) => `---\ntitle: corpus\ntags: [a, b]\n---\n\n${text}`,
};
