import type { Page } from 'playwright-core';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { startBrowserHarness, type BrowserHarness, type PageOptions } from './browser_harness.ts';
import { bridgeCalls, injectEvent } from './fake_bridge_page.ts';

let harness: BrowserHarness;
// The page errors of the page a test opened last.
let pageErrors: string[] = [];

beforeAll(async () => {
  harness = await startBrowserHarness();
});

afterAll(async () => {
  await harness?.close();
});

// An agent that beats its heartbeat now, and a document to talk about.
function connectedAgent(bridge: FakeBridge): void {
  const fs = bridge.core.fs;
  fs.makeDirs('/home/user/.tiru');
  fs.makeDirs('/docs');
  fs.writeFile('/docs/a.md', new TextEncoder().encode('# Alpha\n\nFirst file.\n'));
  fs.writeFile('/home/user/.tiru/agent.online', new TextEncoder().encode(JSON.stringify({ at: new Date(Date.now() + 600_000).toISOString() })));
}

async function openApp(options: PageOptions = {}): Promise<Page> {
  const { page, errors } = await harness.openPage('/', { ...options, fakeSetup: [connectedAgent, ...(options.fakeSetup ?? [])] });
  pageErrors = errors;
  await page.locator('[data-tiru-topbar]').waitFor();
  return page;
}

const dataFile = (page: Page, name: string) =>
  page.evaluate((file) => {
    const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
    const path = `/home/user/.tiru/${file}`;
    return fs.isFile(path) ? new TextDecoder().decode(fs.readFile(path)) : null;
  }, name);

const writeDataFile = (page: Page, name: string, text: string) =>
  page.evaluate(([file, content]) => {
    window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile(`/home/user/.tiru/${file}`, new TextEncoder().encode(content!));
  }, [name, text]);

async function openChat(page: Page): Promise<string> {
  await page.locator('.tiru-agent-ear').click();
  const panel = page.locator('.tiru-agent-panel');
  await panel.waitFor();
  await page.locator('[data-tiru-agent-online="yes"]').waitFor();
  return (await panel.getAttribute('data-tiru-agent-session'))!;
}

test('a message goes into the user transcript and the agent answer shows in the panel', async () => {
  const page = await openApp();
  const sid = await openChat(page);
  expect(sid).toMatch(/^\d{8}-\d{6}-[0-9a-z]{0,4}$/);
  await page.locator('.tiru-agent-input').fill('What is in this folder?');
  await page.locator('.tiru-agent-input').press('Enter');

  await expect.poll(() => dataFile(page, `chat-user-${sid}.jsonl`)).toContain('What is in this folder?');
  const [line] = (await dataFile(page, `chat-user-${sid}.jsonl`))!.trim().split('\n');
  expect(JSON.parse(line!)).toMatchObject({ role: 'user', text: 'What is in this folder?', file: null });
  await expect.poll(() => page.locator('.tiru-agent-activity').count()).toBe(1);

  await writeDataFile(page, `chat-agent-${sid}.jsonl`, `${JSON.stringify({ role: 'agent', at: new Date(Date.now() + 1000).toISOString(), text: 'Two notes.' })}\n`);
  await page.locator('.tiru-agent-line--agent', { hasText: 'Two notes.' }).waitFor();
  await expect.poll(() => page.locator('.tiru-agent-activity').count()).toBe(0);
  await expect(page.locator('.tiru-agent-line').allTextContents()).resolves.toEqual(['What is in this folder?', 'Two notes.']);
  expect(pageErrors).toEqual([]);
});

test('agent-written markup in every field shows as text and runs nothing', async () => {
  const page = await openApp();
  const sid = await openChat(page);
  const hostile = '<img src=x onerror="window.__agentPwned=1"><script>window.__agentPwned=2</script>';
  await writeDataFile(page, `chat-agent-${sid}.jsonl`, [
    JSON.stringify({ role: 'agent', at: '2026-01-01T00:00:00.000Z', text: hostile, opened: `/tmp/${hostile}.md`, error: hostile,
      context: { images: ['/etc/passwd', `/x/chat-images/${hostile}.png`, '/home/user/.tiru/chat-images/../../secret.png'] } }),
    '{not json',
  ].join('\n'));
  await page.locator('.tiru-agent-line--agent').waitFor();
  await expect(page.locator('.tiru-agent-line--agent .tiru-agent-text').textContent()).resolves.toBe(hostile);
  await expect(page.locator('.tiru-agent-line--agent').textContent()).resolves.toContain('↗ ');
  await expect(page.locator('.tiru-agent-messages img, .tiru-agent-messages script').count()).resolves.toBe(0);
  await page.waitForTimeout(300);
  await expect(page.evaluate(() => (window as { __agentPwned?: number }).__agentPwned)).resolves.toBeUndefined();
  // No path a message names is read; the folder's own images are asked for by name only.
  expect(await bridgeCalls(page)).not.toContain('read_file_bytes');
});

test('a thumbnail of an image stored in the chat-images folder is shown', async () => {
  const page = await openApp();
  const sid = await openChat(page);
  const png = await page.evaluate(async () => {
    const canvas = document.createElement('canvas');
    canvas.width = 4;
    canvas.height = 3;
    return canvas.toDataURL('image/png');
  });
  const path = await page.evaluate((data) => window.__TIRU_FAKE_BRIDGE__!.invoke('save_chat_image', { data: data.split(',')[1] }), png) as string;
  await writeDataFile(page, `chat-agent-${sid}.jsonl`, JSON.stringify({ role: 'agent', at: '2026-01-01T00:00:00.000Z', text: 'look', context: { images: [path] } }));
  await page.locator('.tiru-agent-line--agent img.tiru-agent-thumb').waitFor();
});

test('detaching hands the session and the draft to the agent window; docking brings them back', async () => {
  const page = await openApp();
  const sid = await openChat(page);
  await page.locator('.tiru-agent-input').fill('half a thought');
  await page.locator('.tiru-agent-detach').click();
  await page.locator('.tiru-agent-panel').waitFor({ state: 'detached' });
  expect(await bridgeCalls(page)).toContain('open_agent_window');

  // The agent window says hello; the main window answers with the session and the draft.
  await injectEvent(page, 'tiru-agent:hello');
  await expect.poll(async () => {
    const emitted = await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.emitted as Array<{ event: string; payload: unknown }>);
    return emitted.find((e) => e.event === 'tiru-agent:ctx' && (e.payload as { compose?: unknown }).compose !== undefined)?.payload;
  }).toMatchObject({ sid, compose: { draft: 'half a thought', images: [] } });

  await injectEvent(page, 'tiru-agent:dock', { sid, compose: { draft: 'still typing', images: [] } });
  await page.locator('.tiru-agent-panel').waitFor();
  await expect(page.locator('.tiru-agent-panel').getAttribute('data-tiru-agent-session')).resolves.toBe(sid);
  await expect(page.locator('.tiru-agent-input').inputValue()).resolves.toBe('still typing');

  // A session id of another shape from the other window names no data file: a new session begins.
  await page.locator('.tiru-agent-detach').click();
  await page.locator('.tiru-agent-panel').waitFor({ state: 'detached' });
  await injectEvent(page, 'tiru-agent:dock', { sid: '../../etc/x', compose: null });
  await page.locator('.tiru-agent-panel').waitFor();
  const fresh = await page.locator('.tiru-agent-panel').getAttribute('data-tiru-agent-session');
  expect(fresh).toMatch(/^\d{8}-\d{6}-[0-9a-z]{0,4}$/);
  expect(pageErrors).toEqual([]);
});

test('an open request opens its file once and is answered once; a missing file is answered failed', async () => {
  const page = await openApp();
  const id = 'cli_0123456789abcdef';
  const request = JSON.stringify({ version: 1, requestId: id, path: '/docs/a.md', at: new Date().toISOString() });
  await writeDataFile(page, `open-request-${id}.json`, request);
  await expect.poll(() => dataFile(page, `open-result-${id}.json`)).not.toBeNull();
  const result = JSON.parse((await dataFile(page, `open-result-${id}.json`))!);
  expect(result).toMatchObject({ version: 1, requestId: id, path: '/docs/a.md', status: 'applied', documentId: 'file:/docs/a.md' });
  await expect(page.locator('[data-tiru-view]').textContent()).resolves.toContain('First file.');
  expect(await dataFile(page, `open-request-${id}.json`)).toBeNull();

  // Dropped again: not opened again.
  const opensBefore = (await bridgeCalls(page)).filter((call) => call === 'read_text_file_decoded' || call === 'read_text_file').length;
  await writeDataFile(page, `open-request-${id}-again.json`, request);
  await expect.poll(() => dataFile(page, `open-request-${id}-again.json`)).toBeNull();
  const opensAfter = (await bridgeCalls(page)).filter((call) => call === 'read_text_file_decoded' || call === 'read_text_file').length;
  expect(opensAfter).toBe(opensBefore);

  const missing = 'cli_missing_file_0001';
  await writeDataFile(page, `open-request-${missing}.json`, JSON.stringify({ version: 1, requestId: missing, path: '/docs/gone.md', at: new Date().toISOString() }));
  await expect.poll(() => dataFile(page, `open-result-${missing}.json`)).not.toBeNull();
  expect(JSON.parse((await dataFile(page, `open-result-${missing}.json`))!)).toMatchObject({ status: 'failed', code: 'open-failed', retryable: true });
});

test('a remembered reading position is offered after a moment', async () => {
  const page = await openApp({ storage: { 'tiru.readingPos': JSON.stringify({ '/docs/a.md': { ratio: 0.5, page: null, at: '2026-01-01T00:00:00.000Z' } }) } });
  await writeDataFile(page, 'open-request.json', JSON.stringify({ path: '/docs/a.md', at: new Date().toISOString() }));
  await page.locator('.tiru-resume').waitFor();
  await expect(page.locator('.tiru-resume').textContent()).resolves.toContain('50%');
});
