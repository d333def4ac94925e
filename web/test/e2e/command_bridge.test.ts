import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { callCommand, collectMessages, commandValue, waitForMessages } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

// The shipped hand-over threshold is tens of MiB; a lower one here sends test-sized replies to the
// loopback server without the memory of a real large reply.
const HANDOFF_FROM = 1 << 20;

beforeAll(async () => {
  program = await startProgram(undefined, undefined, (dirs) => {
    dirs.env.TIRU_E2E_HANDOFF_FROM = String(HANDOFF_FROM);
  });
});

afterAll(async () => {
  await program?.dispose();
});

test('errors arrive as the call\'s error text', async () => {
  const unknown = await callCommand(program.driver, 'x');
  expect([unknown.status, unknown.text]).toEqual([400, 'Command x not found']);

  const missing = await callCommand(program.driver, 'read_text_file', {});
  expect(missing.text).toBe(
    'invalid args `path` for command `read_text_file`: command read_text_file missing required key path',
  );

  await expect(commandValue(program.driver, 'take_pending_open')).resolves.toEqual([]);
});

test('a 16 MiB raw reply arrives byte for byte as an ArrayBuffer', async () => {
  const size = 16 * 1024 * 1024;
  const result = await program.driver.executeAsyncScript<{ type: string; isBuffer: boolean; length: number; wrong: number }>(
    `const [size, done] = arguments;
     window.__TIRU_IPC__.post('e2e_raw_bytes', JSON.stringify({ size }), 'application/json').then(async (r) => {
       const body = await r.arrayBuffer();
       const bytes = new Uint8Array(body);
       let wrong = 0;
       for (let i = 0; i < bytes.length; i++) {
         if (bytes[i] !== (i * 7 + Math.floor(i / 251)) % 256) wrong++;
       }
       done({ type: r.headers.get('Content-Type'), isBuffer: body instanceof ArrayBuffer, length: bytes.length, wrong });
     });`,
    size,
  );
  expect(result).toEqual({ type: 'application/octet-stream', isBuffer: true, length: size, wrong: 0 });
});

test('large replies are fetched once from the loopback server; small ones are the answer itself', async () => {
  const path = join(program.dirs.root, 'large.txt');
  const text = 'line of text ✓\n'.repeat(200_000);
  writeFileSync(path, text);
  const result = await program.driver.executeAsyncScript(
    `const [path, handoffFrom, done] = arguments;
     const post = (command, args) => window.__TIRU_IPC__.post(command, JSON.stringify(args), 'application/json');
     (async () => {
       performance.clearResourceTimings();
       const small = (await (await post('e2e_raw_bytes', { size: 1000 })).arrayBuffer()).byteLength;
       const large = (await (await post('e2e_raw_bytes', { size: 2 * handoffFrom })).arrayBuffer()).byteLength;
       const textLength = (await (await post('read_text_file', { path })).json()).length;
       const fetched = performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.includes('/reply/'));
       const again = await fetch(fetched[0]).then((r) => r.status, (e) => String(e));
       done({ small, large, textLength, fetched: fetched.length, again });
     })();`,
    path,
    HANDOFF_FROM,
  );
  expect(result).toEqual({ small: 1000, large: 2 * HANDOFF_FROM, textLength: text.length, fetched: 2, again: 404 });
});

// Sent as the page's bridge sends byte arguments: the JSON, one NUL byte, then the bytes it points into.
function postParts(head: object, size: number): Promise<{ status: number; text: string }> {
  return program.driver.executeAsyncScript(
    `const [head, size, done] = arguments;
     const json = new TextEncoder().encode(JSON.stringify(head));
     const body = new Uint8Array(json.length + 1 + size);
     body.set(json);
     for (let i = 0; i < size; i++) body[json.length + 1 + i] = (i * 7 + Math.floor(i / 251)) % 256;
     window.__TIRU_IPC__.post('write_binary_file', body, 'application/x-tiru-parts').then(
       async (r) => done({ status: r.status, text: await r.text() }),
       (e) => done({ status: 0, text: String(e) }));`,
    head,
    size,
  );
}

test('byte arguments sent after the JSON are written whole, NUL bytes included', async () => {
  const size = 3 * 1024 * 1024 + 5;
  const path = join(program.dirs.root, 'parts.bin');
  const written = await postParts({ path, data: { $bytes: [5, size - 5] } }, size);
  expect(written).toEqual({ status: 200, text: 'null' });
  const bytes = readFileSync(path);
  expect(bytes.length).toBe(size - 5);
  expect(bytes.findIndex((b, i) => b !== ((i + 5) * 7 + Math.floor((i + 5) / 251)) % 256)).toBe(-1);

  const outside = await postParts({ path, data: { $bytes: [2, 9] } }, 10);
  expect(outside.text).toBe(
    "invalid args `data` for command `write_binary_file`: 9 bytes at 2 lie outside the call's 10 bytes of parts",
  );
  expect(readFileSync(path).length).toBe(size - 5);
});

test('a channel delivers 1,000 messages in order', async () => {
  await collectMessages(program.driver);
  const channel = 4242;
  await expect(commandValue(program.driver, 'e2e_channel_burst', { count: 1000, onEvent: channel })).resolves.toBe(
    1000,
  );
  const messages = await waitForMessages(program.driver, (m) => m.length >= 1000);
  expect(messages).toEqual(Array.from({ length: 1000 }, (_, index) => ({ channel, message: { index } })));
});

test('events emitted by the page reach the windows; framework calls are checked per window', async () => {
  await collectMessages(program.driver);
  await commandValue(program.driver, 'plugin:event|emit', { event: 'e2e-ping', payload: { n: 1 } });
  await commandValue(program.driver, 'plugin:event|emit_to', { target: 'main', event: 'e2e-to-main', payload: 2 });
  await commandValue(program.driver, 'plugin:event|emit_to', { target: 'agent', event: 'e2e-to-agent', payload: 3 });
  const messages = await waitForMessages(program.driver, (m) => m.length >= 2);
  expect(messages).toEqual([
    { event: 'e2e-ping', payload: { n: 1 } },
    { event: 'e2e-to-main', payload: 2 },
  ]);

  await expect(commandValue(program.driver, 'plugin:app|version')).resolves.toBe('0.9.26');
  const unlisted = await callCommand(program.driver, 'plugin:shell|execute', {});
  expect([unlisted.status, unlisted.text]).toEqual([400, 'plugin:shell|execute not allowed for window main']);
});
