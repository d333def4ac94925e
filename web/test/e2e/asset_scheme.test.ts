import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { assetUrlOf, pageFetch } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;
let file: string;
const content = Array.from({ length: 100 }, (_, i) => (i * 3) % 256);

beforeAll(async () => {
  program = await startProgram();
  file = join(program.dirs.root, 'bytes.bin');
  writeFileSync(file, Uint8Array.from(content));
});

afterAll(async () => {
  await program?.dispose();
});

test('a Range request answers 206 with exactly those bytes', async () => {
  const result = await pageFetch(program.driver, assetUrlOf(file), { headers: { Range: 'bytes=10-19' } });
  expect(result.status).toBe(206);
  expect(result.contentRange).toBe('bytes 10-19/100');
  expect(result.bytes).toEqual(content.slice(10, 20));
});

test('a whole file and a query-carrying URL load; a missing file is 404', async () => {
  const whole = await pageFetch(program.driver, `${assetUrlOf(file)}?tiru-revision=3`);
  expect([whole.status, whole.bytes]).toEqual([200, content]);
  const missing = await pageFetch(program.driver, assetUrlOf(join(program.dirs.root, 'missing.bin')));
  expect(missing.status).toBe(404);
  const pastTheEnd = await pageFetch(program.driver, assetUrlOf(file), { headers: { Range: 'bytes=100-' } });
  expect([pastTheEnd.status, pastTheEnd.contentRange]).toEqual([416, 'bytes */100']);
});

test('a path outside the scope answers 403', async () => {
  const relative = await pageFetch(program.driver, 'asset://localhost/etc%2Fpasswd');
  expect(relative.status).toBe(403);
});

test('embedded interface files come with their types; unknown paths are 404', async () => {
  const page = await pageFetch(program.driver, 'tiru://localhost/index.html');
  expect([page.status, page.contentType]).toEqual([200, 'text/html; charset=utf-8']);
  const unknown = await pageFetch(program.driver, 'tiru://localhost/assets/nothing-here.js');
  expect(unknown.status).toBe(404);
});
