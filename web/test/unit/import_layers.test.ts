import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, test } from 'vitest';

// The page's layers, lowest first. A folder may import its own layer and the ones before
// it, never one after it:
//   bridge     the native commands, events, asset URLs and the fake core for tests
//   storage    local storage and IndexedDB that never throw
//   i18n       the dictionary and the translator
//   debug      the debug log and error capture (they write through the bridge)
//   capture    page capture for the agent (pure canvas work)
//   workers    the heavy readers, run in workers and reading files through asset URLs
//   documents  document state, drafts and the save road, free of React
//   markdown   Markdown formats and the renderer, free of React
//   conversion the converters of save-as (documents, pictures, workbooks) and the loss check
//   agent      the data folder's files shared with the user's agent (tags, chat, open requests), the chat panel
//   settings   theme, skins and the settings menu with its dialogs
//   shell      the main window's application and its bars
//   views      the views of every file kind, mounted by the shell through its props
// main.tsx sits above all of them and wires the shell to the views.
const LAYERS = ['bridge', 'storage', 'i18n', 'debug', 'capture', 'workers', 'documents', 'markdown', 'conversion', 'agent', 'settings', 'shell', 'views'] as const;

const SOURCE_ROOT = fileURLToPath(new URL('../../src/', import.meta.url));

// Static imports and re-exports (type-only ones too), side-effect imports and import().
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)(['"])([^'"]+)\1/gm;

interface ImportEdge {
  from: string;
  to: string;
}

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

const toPosix = (path: string) => path.split(sep).join('/');

// Relative imports only (packages are outside the layers), as paths under src.
function importEdges(file: string, code: string, root: string): ImportEdge[] {
  return [...code.matchAll(SPECIFIER)]
    .map((match) => match[2]!)
    .filter((specifier) => specifier.startsWith('.'))
    .map((specifier) => ({
      from: toPosix(relative(root, file)),
      to: toPosix(relative(root, resolve(dirname(file), specifier))),
    }));
}

const layerOf = (path: string) => path.split('/')[0]!;

function upwardImports(edges: ImportEdge[]): string[] {
  return edges
    .filter(({ from, to }) => {
      if (!from.includes('/') || !to.includes('/')) return false; // main.tsx and the like
      return LAYERS.indexOf(layerOf(to) as never) > LAYERS.indexOf(layerOf(from) as never);
    })
    .map(({ from, to }) => `${from} -> ${to}`);
}

function pageEdges(): ImportEdge[] {
  return sourceFiles(SOURCE_ROOT).flatMap((file) => importEdges(file, readFileSync(file, 'utf8'), SOURCE_ROOT));
}

describe('page layers', () => {
  test('every folder under src has its place in the order', () => {
    const folders = readdirSync(SOURCE_ROOT, { withFileTypes: true })
      .filter((entry) => entry.isDirectory())
      .map((entry) => entry.name);
    expect(folders.filter((folder) => !LAYERS.includes(folder as never))).toEqual([]);
  });

  test('no folder imports one above it', () => {
    const upward = upwardImports(pageEdges());
    expect(upward).toEqual([]);
  });

  test.each([
    ['static import', "import { a } from '../documents/x';", ['documents/x']],
    ['type-only import', "import type { A } from '../documents/x';", ['documents/x']],
    ['re-export', "export { a } from '../shell/y';", ['shell/y']],
    ['side-effect import', "import '../shell/shell.css';", ['shell/shell.css']],
    ['dynamic import', "const m = await import('../views/z');", ['views/z']],
    ['component file', "import { V } from '../views/v.tsx';", ['views/v.tsx']],
    ['same folder', "import { b } from './b';", ['bridge/b']],
    ['package', "import { useState } from 'react';", []],
    ['multi-line import', "import {\n  a,\n  b,\n} from '../i18n/translate';", ['i18n/translate']],
  ])('finds a %s', (_name, code, targets) => {
    const file = join(SOURCE_ROOT, 'bridge', 'a.ts');
    expect(importEdges(file, code, SOURCE_ROOT).map((edge) => edge.to)).toEqual(targets);
  });

  test('an import from a lower layer into a higher one is reported, the other way is not', () => {
    expect(
      upwardImports([
        { from: 'bridge/a.ts', to: 'documents/b.ts' },
        { from: 'shell/c.tsx', to: 'documents/d.ts' },
        { from: 'shell/e.tsx', to: 'views/f.tsx' },
        { from: 'main.tsx', to: 'views/view_host.tsx' },
      ]),
    ).toEqual(['bridge/a.ts -> documents/b.ts', 'shell/e.tsx -> views/f.tsx']);
  });
});
