// @vitest-environment jsdom
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { renderAsync } from 'docx-preview';
import { strFromU8, unzipSync } from 'fflate';
import { afterAll, describe, expect, test } from 'vitest';
import { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { wordParagraphs } from '../../src/views/docx/docx_paragraphs';
import { writeTextEdits } from '../../src/views/docx/docx_editing';
import { unpackNpmPackage } from '../support/npm_package_files';

// Real Word documents from another project's test data: one word changed in each, saved
// through the fake bridge's safe write, then read back by two independent readers.
const unpacked = unpackNpmPackage('mammoth@1.13.0');
const scratch = mkdtempSync(join(tmpdir(), 'tiru-docx-edit-'));
afterAll(() => {
  unpacked?.release();
  rmSync(scratch, { recursive: true, force: true });
});

// Debian's interpreter, with its python3-docx.
const DEBIAN_PYTHON = '/usr/bin/python3';
const pythonDocx = existsSync(DEBIAN_PYTHON) && (() => {
  try {
    execFileSync(DEBIAN_PYTHON, ['-c', 'import docx']);
    return true;
  } catch {
    return false;
  }
})();

const MARK = 'Zanzibarx';

const documents = unpacked
  ? readdirSync(join(unpacked.root, 'test/test-data')).filter((name) => name.endsWith('.docx')).sort()
  : [];

// The first text element of the body holding a word of four letters or more, as the page
// would hand it over: the text element's text, and how many earlier ones carried the same.
function firstWord(xml: string): { original: string; word: string; occurrence: number } | null {
  const runs = wordParagraphs(xml).flatMap((paragraph) => paragraph.runs);
  for (const [index, run] of runs.entries()) {
    const word = /[A-Za-z]{4,}/.exec(run.text)?.[0];
    if (!word) continue;
    const occurrence = runs.slice(0, index).filter((earlier) => earlier.text === run.text).length;
    return { original: run.text, word, occurrence };
  }
  return null;
}

// jsdom lays nothing out; the renderer measures drawn shapes.
const svg = globalThis.SVGElement?.prototype as unknown as { getBBox?: () => DOMRect } | undefined;
if (svg && !svg.getBBox) svg.getBBox = () => ({ x: 0, y: 0, width: 0, height: 0 }) as DOMRect;

// The text docx-preview draws, with the options the Word view uses; style text left out.
async function previewText(bytes: Uint8Array): Promise<string> {
  const container = document.createElement('div');
  await renderAsync(bytes, container, undefined, { inWrapper: false, ignoreFonts: true, experimental: true, renderAltChunks: false });
  container.querySelectorAll('style').forEach((style) => style.remove());
  return container.textContent ?? '';
}

// The paragraph and cell texts python-docx reads; null when it cannot read the package at all
// (it knows no Strict OOXML, for one).
function pythonDocxText(bytes: Uint8Array, name: string): string | null {
  const file = join(scratch, name);
  writeFileSync(file, bytes);
  const script = 'import sys, docx\nd = docx.Document(sys.argv[1])\nprint("\\n".join(p.text for p in d.paragraphs))\n' +
    'print("\\n".join(c.text for t in d.tables for r in t.rows for c in r.cells))';
  try {
    return execFileSync(DEBIAN_PYTHON, ['-c', script, file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch {
    return null;
  }
}

describe.skipIf(!unpacked)('one changed word in each document of the corpus', () => {
  test.each(documents)('%s', async (name) => {
    const base = new Uint8Array(readFileSync(join(unpacked!.root, 'test/test-data', name)));
    const before = unzipSync(base);
    const xml = before['word/document.xml'];
    const found = xml ? firstWord(strFromU8(xml)) : null;
    if (!found) return;
    const replacement = found.original.replace(found.word, MARK);
    const outcome = writeTextEdits(base, [{ original: found.original, replacement, occurrence: found.occurrence, before: '', after: '' }]);
    expect(outcome.bytes, 'the edit was placed').not.toBeNull();
    const written = outcome.bytes!;

    const bridge = new FakeBridge();
    const path = `/docs/${name}`;
    bridge.core.fs.makeDirs('/docs');
    bridge.core.fs.writeFile(path, base);
    await expect(
      bridge.invoke('safe_write_binary_file', { path, data: Array.from(written), expectedData: Array.from(base) }),
    ).resolves.toMatchObject({ outcome: 'written' });
    const saved = bridge.core.fs.readFile(path);

    const after = unzipSync(saved);
    expect(Object.keys(after)).toEqual(Object.keys(before));
    for (const [member, data] of Object.entries(before)) {
      if (member !== 'word/document.xml') expect(after[member], member).toEqual(data);
    }
    await expect(previewText(saved)).resolves.toContain(MARK);
    // Only where python-docx reads the original text at all (it skips text boxes).
    if (pythonDocx && pythonDocxText(base, `base-${name}`)?.includes(found.original.trim())) expect(pythonDocxText(saved, name)).toContain(MARK);
  });
});
