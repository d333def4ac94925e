// Lists the translation keys that the page's code looks up but the dictionary lacks,
// and exits with 1 when there is any. A lookup is a call with a literal key:
// t('key'), or translate(language)('key').
import { readFileSync, readdirSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const webRoot = fileURLToPath(new URL('../', import.meta.url));
const sourceRoot = join(webRoot, 'src');
const dictionaryFile = join(sourceRoot, 'i18n', 'dictionary.ts');

const ENTRY = /^ {2}([A-Za-z_][A-Za-z0-9_]*): \[/gm;
const LOOKUP = /(?:\bt|\btranslate\([^()]*\))\(\s*(['"`])([A-Za-z_][A-Za-z0-9_]*)\1\s*\)/g;

export function dictionaryKeys(text) {
  return new Set([...text.matchAll(ENTRY)].map((match) => match[1]));
}

export function lookedUpKeys(text) {
  return [...text.matchAll(LOOKUP)].map((match) => match[2]);
}

function sourceFiles(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

// Each missing key once, with the first file that looks it up.
export function missingTranslationKeys(root = sourceRoot) {
  const known = dictionaryKeys(readFileSync(dictionaryFile, 'utf8'));
  const missing = new Map();
  for (const file of sourceFiles(root).sort()) {
    for (const key of lookedUpKeys(readFileSync(file, 'utf8'))) {
      if (!known.has(key) && !missing.has(key)) missing.set(key, relative(webRoot, file));
    }
  }
  return [...missing].map(([key, file]) => ({ key, file }));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const missing = missingTranslationKeys();
  for (const { key, file } of missing) console.log(`${key}\t${file}`);
  process.exit(missing.length > 0 ? 1 : 0);
}
