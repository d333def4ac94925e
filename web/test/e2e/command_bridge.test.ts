import { afterAll, beforeAll, expect, test } from 'vitest';
import { callCommand, collectMessages, commandValue, waitForMessages } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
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
