// The program with a test script playing the user's agent: the script only reads and writes the data folder.
import { readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { agentDataFolder, waitFor } from './agent_data.ts';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;
let heartbeat: NodeJS.Timeout;

const data = agentDataFolder(() => program);
const readData = data.read;
const writeData = data.write;

const script = <T>(driver: WebDriver, code: string, ...args: unknown[]) => driver.executeScript<T>(code, ...args);

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
  const beat = () => writeData('agent.online', JSON.stringify({ at: new Date().toISOString(), name: 'test agent' }));
  beat();
  heartbeat = setInterval(beat, 2000);
});

afterAll(async () => {
  clearInterval(heartbeat);
  await program?.dispose();
});

describe('chat through the data folder', () => {
  let sid: string;

  test('a message sent from the panel lands in the transcript, and the agent answer shows', async () => {
    const { driver } = program;
    await driver.findElement(By.css('.tiru-agent-ear')).click();
    await waitFor('the agent to show as connected', () => script<boolean>(driver, "return !!document.querySelector('[data-tiru-agent-online=\"yes\"]');"));
    sid = await script<string>(driver, "return document.querySelector('.tiru-agent-panel').getAttribute('data-tiru-agent-session');");
    const input = await driver.findElement(By.css('.tiru-agent-input'));
    await input.sendKeys('Hello from the panel', Key.ENTER);

    const transcript = await waitFor('the user transcript', () => readData(`chat-user-${sid}.jsonl`));
    const lines = transcript.trim().split('\n').map((line) => JSON.parse(line));
    expect(lines).toEqual([expect.objectContaining({ role: 'user', text: 'Hello from the panel', file: null })]);
    expect(transcript.endsWith('\n')).toBe(true);

    writeData(`chat-agent-${sid}.jsonl`, `${JSON.stringify({ role: 'agent', at: new Date(Date.now() + 1000).toISOString(), text: 'Hello from the agent' })}\n`);
    await waitFor('the answer in the panel', () =>
      script<boolean>(driver, "return [...document.querySelectorAll('.tiru-agent-line--agent')].some((l) => l.textContent.includes('Hello from the agent'));"));
  });

  test('script tags and on* attributes in every agent-written field show as text and run nothing', async () => {
    const { driver } = program;
    const hostile = '<img src=x onerror="window.__agentPwned=1"><script>window.__agentPwned=2</script><b onmouseover="window.__agentPwned=3">b</b>';
    writeData(`chat-agent-${sid}.jsonl`, [
      JSON.stringify({ role: 'agent', at: new Date(Date.now() + 1000).toISOString(), text: 'Hello from the agent' }),
      JSON.stringify({ role: 'agent', at: new Date(Date.now() + 2000).toISOString(), text: hostile, opened: `/tmp/${hostile}`, error: hostile,
        context: { images: [`/tmp/chat-images/${hostile}.png`, '/etc/passwd'], selection: hostile } }),
    ].join('\n') + '\n');
    await waitFor('the hostile line', () =>
      script<boolean>(driver, "return [...document.querySelectorAll('.tiru-agent-line--agent .tiru-agent-text')].some((t) => t.textContent.includes('<script>'));"));
    await new Promise((resolve) => setTimeout(resolve, 500));
    const seen = await script<{ pwned: unknown; images: number; bold: number }>(driver, `return {
      pwned: window.__agentPwned ?? null,
      images: document.querySelectorAll('.tiru-agent-messages img').length,
      bold: document.querySelectorAll('.tiru-agent-messages b, .tiru-agent-messages script').length,
    };`);
    expect(seen).toEqual({ pwned: null, images: 0, bold: 0 });
  });

  test('detaching and docking keep the session and the text being typed', async () => {
    const { driver } = program;
    const input = await driver.findElement(By.css('.tiru-agent-input'));
    await input.sendKeys('half a sentence');
    const main = await driver.getWindowHandle();
    await driver.findElement(By.css('.tiru-agent-detach')).click();
    const agentHandle = await waitFor('the agent window', async () => (await driver.getAllWindowHandles()).find((h) => h !== main));
    await driver.switchTo().window(agentHandle);
    await waitFor('the chat in the agent window', () =>
      script<boolean>(driver, "return !!document.querySelector('.tiru-agent-panel--windowed .tiru-agent-input');"));
    expect(await script<string>(driver, "return document.querySelector('.tiru-agent-panel').getAttribute('data-tiru-agent-session');")).toBe(sid);
    expect(await script<string>(driver, "return document.querySelector('.tiru-agent-input').value;")).toBe('half a sentence');

    await driver.findElement(By.css('.tiru-agent-input')).sendKeys(' and more');
    await driver.findElement(By.css('.tiru-agent-dock')).click();
    await driver.switchTo().window(main);
    await waitFor('the panel back in the main window', () => script<boolean>(driver, "return !!document.querySelector('.tiru-agent-panel .tiru-agent-input');"));
    expect(await script<string>(driver, "return document.querySelector('.tiru-agent-panel').getAttribute('data-tiru-agent-session');")).toBe(sid);
    expect(await script<string>(driver, "return document.querySelector('.tiru-agent-input').value;")).toBe('half a sentence and more');
  });
});

describe('the open-request inbox', () => {
  const request = (id: string, path: string) => JSON.stringify({ version: 1, requestId: id, path, at: new Date().toISOString() });

  test('a request opens its file and is answered once, also when dropped twice', async () => {
    const file = join(program.dirs.home, 'asked.md');
    writeFileSync(file, '# Asked for\n\nOpened on request.\n');
    const id = 'e2e_request_000000001';
    writeData(`open-request-${id}.json`, request(id, file));
    const answer = JSON.parse(await waitFor('the answer', () => readData(`open-result-${id}.json`)));
    expect(answer).toMatchObject({ version: 1, requestId: id, path: file, status: 'applied', generation: expect.any(Number) });
    expect(Date.parse(answer.completedAt)).toBeGreaterThanOrEqual(Date.parse(answer.requestAt));
    await waitFor('the request to be removed', () => readData(`open-request-${id}.json`) === null);
    const text = await script<string>(program.driver, "return document.querySelector('[data-tiru-view]')?.textContent ?? '';");
    expect(text).toContain('Opened on request.');

    writeData(`open-request-${id}.json`, request(id, file).replace(/"at":"[^"]*"/, `"at":"${answer.requestAt}"`));
    await waitFor('the second copy to be cleared away', () => readData(`open-request-${id}.json`) === null);
    expect(JSON.parse(readData(`open-result-${id}.json`)!)).toEqual(answer);
    expect(readdirSync(program.dirs.tiruHome).filter((name) => name.startsWith('open-result-'))).toEqual([`open-result-${id}.json`]);
  });

  // Views drawn by their own components report when the file is shown, so the answer comes.
  test.each([
    ['page.html', '<!doctype html><title>t</title><p>Shown on request.</p>'],
    // a 1 × 1 PNG
    ['dot.png', Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64')],
  ])('a request for %s is answered applied once the view shows it', async (name, content) => {
    const file = join(program.dirs.home, name);
    writeFileSync(file, content);
    const id = `e2e_request_${name.replace('.', '_')}_01`.padEnd(21, '0');
    writeData(`open-request-${id}.json`, request(id, file));
    const answer = JSON.parse(await waitFor('the answer', () => readData(`open-result-${id}.json`)));
    expect(answer).toMatchObject({ requestId: id, path: file, status: 'applied' });
  });

  test('a request for a missing file is answered failed', async () => {
    const id = 'e2e_request_missing01';
    writeData(`open-request-${id}.json`, request(id, join(program.dirs.home, 'not-there.md')));
    const answer = JSON.parse(await waitFor('the answer', () => readData(`open-result-${id}.json`)));
    expect(answer).toMatchObject({ status: 'failed', code: 'open-failed', retryable: true });
  });
});
