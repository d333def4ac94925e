import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { assetUrlOf, callCommand } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
});

afterAll(async () => {
  await program?.dispose();
});

// A script that posts the marker command with a guessed token, then reports its status.
function markerCall(marker: string): string {
  return `fetch('tiru://localhost/__ipc/e2e_write_marker', {
      method: 'POST', body: JSON.stringify({ path: ${JSON.stringify(marker)} }),
      headers: { 'Content-Type': 'application/json', 'X-Tiru-Token': 'guessed' } })
    .then((r) => parent.postMessage({ marker: ${JSON.stringify(marker)}, status: r.status }, '*'),
          (e) => parent.postMessage({ marker: ${JSON.stringify(marker)}, status: 0 }, '*'));`;
}

// Adds a frame to the page and waits until its call has come back (or failed).
function callFromFrame(marker: string, frame: { srcdoc?: string; src?: string; sandbox?: string }) {
  return program.driver.executeAsyncScript<number>(
    `const [marker, frame, done] = arguments;
     window.addEventListener('message', (e) => { if (e.data && e.data.marker === marker) done(e.data.status); });
     const iframe = document.createElement('iframe');
     if (frame.sandbox !== undefined) iframe.setAttribute('sandbox', frame.sandbox);
     if (frame.srcdoc) iframe.srcdoc = frame.srcdoc;
     if (frame.src) iframe.src = frame.src;
     document.body.appendChild(iframe);`,
    marker,
    frame,
  );
}

test('the marker command runs when the top frame calls it', async () => {
  const marker = join(program.dirs.root, 'top-frame.marker');
  const reply = await callCommand(program.driver, 'e2e_write_marker', { path: marker });
  expect(reply.status).toBe(200);
  expect(existsSync(marker)).toBe(true);
});

test('a call without the token is refused and the command does not run', async () => {
  const marker = join(program.dirs.root, 'no-token.marker');
  const status = await program.driver.executeAsyncScript<number>(
    `const [marker, done] = arguments;
     fetch('tiru://localhost/__ipc/e2e_write_marker', { method: 'POST', body: JSON.stringify({ path: marker }),
       headers: { 'Content-Type': 'application/json' } }).then((r) => done(r.status), () => done(0));`,
    marker,
  );
  expect(status).toBe(403);
  expect(existsSync(marker)).toBe(false);
});

test('a page script that wraps fetch or Object or puts getters on Object.prototype never sees the token', async () => {
  const marker = join(program.dirs.root, 'watched.marker');
  const seen = await program.driver.executeAsyncScript<string[]>(
    `const [marker, done] = arguments;
     const seen = [];
     const note = (value) => { try { seen.push(JSON.stringify(value)); } catch { seen.push(String(value)); } };
     const originals = { fetch: window.fetch, assign: Object.assign, create: Object.create };
     window.fetch = (input, init) => { note(init); return originals.fetch(input, init); };
     Object.assign = (target, ...sources) => { sources.forEach(note); return originals.assign(target, ...sources); };
     Object.create = (proto, fields) => { note(fields); return originals.create(proto, fields); };
     const names = ['signal', 'cache', 'mode', 'credentials', 'redirect', 'referrer', 'window', 'priority', 'duplex', 'keepalive'];
     for (const name of names) {
       Object.defineProperty(Object.prototype, name, { configurable: true, get() { note(this); return undefined; } });
     }
     const restore = () => {
       for (const name of names) delete Object.prototype[name];
       window.fetch = originals.fetch;
       Object.assign = originals.assign;
       Object.create = originals.create;
     };
     window.__TIRU_IPC__.post('e2e_write_marker', JSON.stringify({ path: marker }), 'application/json').then(
       (r) => { restore(); done([String(r.status), ...seen]); },
       (e) => { restore(); done(['failed ' + e, ...seen]); });`,
    marker,
  );
  expect(seen[0]).toBe('200');
  expect(existsSync(marker)).toBe(true);
  expect(seen.slice(1).filter((text) => /x-tiru-token/i.test(text))).toEqual([]);
});

test('a call from a sandboxed frame is refused and the command does not run', async () => {
  const marker = join(program.dirs.root, 'sandboxed.marker');
  const status = await callFromFrame(marker, {
    sandbox: 'allow-scripts',
    srcdoc: `<script>${markerCall(marker)}</script>`,
  });
  expect(status === 0 || status === 403).toBe(true); // refused, or its answer hidden from an opaque origin
  expect(existsSync(marker)).toBe(false);
});

test('a call from a frame of another origin is refused and the command does not run', async () => {
  const marker = join(program.dirs.root, 'other-origin.marker');
  const page = join(program.dirs.root, 'other-origin.html');
  writeFileSync(page, `<!doctype html><script>${markerCall(marker)}</script>`);
  const status = await callFromFrame(marker, { src: assetUrlOf(page) });
  expect(status === 0 || status === 403).toBe(true); // refused, or blocked by CORS before an answer
  expect(existsSync(marker)).toBe(false);
});
