import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startReactModuleCdn, type ModuleCdn } from '../support/react_module_cdn.ts';
import { waitUntil } from './desktop.ts';
import { clickTopBarButton, dismissSplash, openByLaunch } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;
let cdn: ModuleCdn | null;

beforeAll(async () => {
  [program, cdn] = await Promise.all([startProgram(), startReactModuleCdn()]);
  await dismissSplash(program.driver);
  if (cdn) await program.driver.executeScript('localStorage.setItem(arguments[0], arguments[1]);', 'tiru.componentPreviewCdn', cdn.url);
});

afterAll(async () => {
  await Promise.all([program?.dispose(), cdn?.close()]);
});

async function open(name: string, source: string): Promise<void> {
  const path = join(program.dirs.home, name);
  writeFileSync(path, source);
  await openByLaunch(program, path);
}

// Runs `read` inside the preview frame once `selector` is there; back in the page afterwards.
async function inFrame<T>(driver: WebDriver, selector: string, read: () => Promise<T>): Promise<T> {
  const frame = await driver.wait(async () => (await driver.findElements(By.css('iframe[title="react-preview"]')))[0] ?? null, 30_000);
  await driver.switchTo().frame(frame);
  try {
    await driver.wait(async () => (await driver.findElements(By.css(selector))).length > 0, 30_000, `${selector} never showed`);
    return await read();
  } finally {
    await driver.switchTo().defaultContent();
  }
}

const frameText = (selector: string) => inFrame(program.driver, selector, () => program.driver.findElement(By.css(selector)).getText());

test('a component previews from the module CDN, and again after a visit to its source', async (context) => {
  if (!cdn) return context.skip();
  await open(
    'card.tsx',
    "import { useState } from 'react';\nexport default function Card() {\n  const [n] = useState(2);\n  return <h1 className=\"text-3xl\">Hello {n}</h1>;\n}\n",
  );
  await expect(frameText('h1')).resolves.toBe('Hello 2');
  expect(cdn.requests).toEqual(expect.arrayContaining(['/react@18', '/react@18/jsx-runtime', '/react-dom@18/client']));

  await clickTopBarButton(program.driver, 'Source');
  await waitUntil(
    async () => String(await program.driver.executeScript("return document.querySelector('.cm-content')?.textContent ?? ''")).includes('useState(2)'),
    'the source to show',
  );
  await clickTopBarButton(program.driver, 'Preview');
  await expect(frameText('h1')).resolves.toBe('Hello 2');
});

test('the component reaches neither the commands, the storage nor the top frame; its new-window links go to the system opener', async (context) => {
  if (!cdn) return context.skip();
  const marker = join(program.dirs.root, 'preview.marker');
  await open(
    'hostile.tsx',
    `const attempt = (act: () => unknown) => { try { return String(act()); } catch { return 'blocked'; } };
export default function Hostile() {
  fetch('tiru://localhost/__ipc/e2e_write_marker', { method: 'POST', body: JSON.stringify({ path: ${JSON.stringify(marker)} }) }).catch(() => undefined);
  const storage = attempt(() => localStorage.setItem('tiru.hijacked', '1'));
  const parentTitle = attempt(() => window.parent.document.title);
  attempt(() => { window.top!.location.href = 'tiru://localhost/index.html?hijacked=1'; });
  return <div><p id="results">{storage}|{parentTitle}</p><a id="out" href="https://example.com/from-preview" target="_blank">out</a>
    <button id="pop" onClick={() => window.open('https://example.com/opened-by-script')}>pop</button></div>;
}
`,
  );
  await expect(frameText('#results')).resolves.toBe('blocked|blocked');
  await inFrame(program.driver, '#out', async () => {
    await program.driver.findElement(By.id('out')).click();
    await program.driver.findElement(By.id('pop')).click();
  });

  const log = program.dirs.openedUrls;
  const opened = () => (existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n') : []);
  await waitUntil(() => opened().length >= 2, 'the link and the script to reach the opener').catch((error) => {
    throw new Error(`${error.message}: ${JSON.stringify(opened())}`);
  });
  expect(opened()).toEqual(['https://example.com/from-preview', 'https://example.com/opened-by-script']);
  await expect(program.driver.getAllWindowHandles()).resolves.toHaveLength(1);
  await expect(program.driver.getCurrentUrl()).resolves.toBe('tiru://localhost/index.html');
  await expect(program.driver.executeScript("return localStorage.getItem('tiru.hijacked');")).resolves.toBeNull();
  expect(existsSync(marker)).toBe(false);
});
