import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { callCommand, pageFetch } from './page.ts';
import { repoRoot, startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;
let docx: string;
let pictures: Map<string, number[]>;

const hex = (text: string) => Buffer.from(text, 'utf8').toString('hex');
const officeUrl = (pkg: string, member: string) => `office://localhost/${hex(pkg)}.${hex(member)}`;

beforeAll(async () => {
  program = await startProgram();
  docx = join(program.dirs.root, 'report with pictures.docx');
  const listing = execFileSync('python3', [join(repoRoot, 'tests/docs/fixtures/make_office_package.py'), 'docx', docx], {
    encoding: 'utf8',
  });
  pictures = new Map(
    listing
      .trim()
      .split('\n')
      .map((line) => {
        const [name, bytes] = line.split('\t') as [string, string];
        return [name, Array.from(Buffer.from(bytes, 'hex'))];
      }),
  );
});

afterAll(async () => {
  await program?.dispose();
});

test('a package never indexed in this run answers 404, even for a picture it holds', async () => {
  const [member] = [...pictures.keys()];
  const result = await pageFetch(program.driver, officeUrl(docx, member!));
  expect(result.status).toBe(404);
});

test('the page fetches a picture of a Word package through the office scheme, byte for byte', async () => {
  expect(pictures.size).toBeGreaterThan(0);
  expect((await callCommand(program.driver, 'read_office_index', { path: docx })).status).toBe(200);
  for (const [member, bytes] of pictures) {
    const result = await pageFetch(program.driver, officeUrl(docx, member));
    expect([member, result.status, result.bytes]).toEqual([member, 200, bytes]);
  }
});

test('a malformed office URL and a missing member answer 404', async () => {
  const malformed = await pageFetch(program.driver, 'office://localhost/not-hex');
  expect(malformed.status).toBe(404);
  const missing = await pageFetch(program.driver, officeUrl(docx, 'word/media/none.png'));
  expect(missing.status).toBe(404);
});
