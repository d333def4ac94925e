// What page input and hostile files can do to the real program: each case ends with the program still
// answering an ordinary call.
import { execFileSync } from 'node:child_process';
import { mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import { assetUrlOf, commandValue, mediaBase, pageFetch, type WireReply } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
});

afterAll(async () => {
  await program?.dispose();
});

afterEach(async () => {
  await expect(commandValue(program.driver, 'host_telemetry_platform')).resolves.toBe('linux');
});

// Posts a body the page script builds from `make` (a function's source), as the page's bridge does.
function post(command: string, make: string, contentType: string): Promise<WireReply> {
  return program.driver.executeAsyncScript(
    `const [command, contentType, done] = arguments;
     Promise.resolve().then(() => window.__TIRU_IPC__.post(command, (${make})(), contentType)).then(
       async (r) => done({ status: r.status, type: r.headers.get('Content-Type') || '', text: await r.text() }),
       (e) => done({ status: 0, type: '', text: String(e) }));`,
    command,
    contentType,
  );
}

test('JSON nested too deep is refused before it is parsed', async () => {
  const deep = `() => '{"event":"deep","payload":' + '['.repeat(65000) + ']'.repeat(65000) + '}'`;
  const reply = await post('plugin:event|emit', deep, 'application/json');
  expect([reply.status, reply.text]).toEqual([400, "the call's arguments nest deeper than 512 levels"]);
});

test('a body past the limit is refused with 413', async () => {
  const text = `() => JSON.stringify({ content: 'x'.repeat(33 * 1024 * 1024) })`;
  const json = await post('write_debug_log', text, 'application/json');
  expect([json.status, json.text]).toEqual([413, "the call's body is larger than 32 MiB"]);
});

// Blob and File bodies come through the engine's body reader differently from strings and byte arrays.
test.each([
  ['an empty Blob', `() => new Blob([])`, 'application/json', 400],
  ['a JSON File', `() => new File([JSON.stringify({ event: 'blob-body', payload: 1 })], 'call.json')`, 'application/json', 200],
  ['a 3 MiB raw Blob', `() => new Blob([new Uint8Array(3 << 20)])`, 'application/octet-stream', 400],
])('%s as a body is read and answered', async (_name, make, contentType, status) => {
  const reply = await post('plugin:event|emit', make, contentType);
  expect(reply.status).toBe(status);
});

test('inlining takes pictures only, never private or system files', async () => {
  const site = join(program.dirs.root, 'site');
  mkdirSync(join(site, '.ssh'), { recursive: true });
  writeFileSync(join(site, '.ssh', 'id_ed25519'), 'PRIVATE KEY');
  writeFileSync(join(site, 'pic.png'), Buffer.from('\x89PNG\r\n\x1a\npixels', 'latin1'));
  symlinkSync('/proc/self/environ', join(site, 'env.css'));
  const refs = ['pic.png', '.ssh/id_ed25519', 'env.css', '/proc/self/environ', '/etc/hostname'];
  writeFileSync(join(site, 'page.html'), refs.map((r) => `<img src="${r}">`).join(''));
  const html = (await commandValue(program.driver, 'read_html_inlined', { path: join(site, 'page.html') })) as string;
  expect(html.startsWith('<img src="data:image/png;base64,')).toBe(true);
  expect(html).toContain(refs.slice(1).map((r) => `<img src="${r}">`).join(''));
});

test('files are served by their resolved path, never from system folders, and a FIFO answers at once', async () => {
  const folder = join(program.dirs.root, 'assets');
  mkdirSync(join(folder, 'sub.png'), { recursive: true });
  symlinkSync('/proc/self/environ', join(folder, 'environ.txt'));
  execFileSync('mkfifo', [join(folder, 'pipe.webm')]);
  const text = (bytes: number[]) => Buffer.from(bytes).toString('utf8');
  for (const path of [join(folder, 'environ.txt'), '/proc/self/environ']) {
    const served = await pageFetch(program.driver, assetUrlOf(path));
    expect([served.status, text(served.bytes)]).toEqual([403, 'asset path outside the allowed scope']);
  }
  for (const path of [join(folder, 'sub.png'), join(folder, 'pipe.webm')]) {
    const served = await pageFetch(program.driver, assetUrlOf(path));
    expect([served.status, text(served.bytes)]).toEqual([404, 'not a regular file']);
  }
  // Another origin without CORS: the page sees no status, but the request must end rather than hang.
  const media = await pageFetch(program.driver, (await mediaBase(program.driver)) + encodeURIComponent(join(folder, 'pipe.webm')));
  expect(media.status).not.toBe(200);
});
