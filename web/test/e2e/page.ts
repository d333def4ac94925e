import { By, until, type WebDriver } from 'selenium-webdriver';
import { bundleForPage } from '../page_bundle.ts';
import type { RunningProgram } from './program.ts';

export interface WireReply {
  status: number;
  type: string;
  text: string;
}

// Calls a command over the bridge exactly as the page does, from the top frame.
export function callCommand(driver: WebDriver, command: string, args: unknown = {}): Promise<WireReply> {
  return driver.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.__TIRU_IPC__.post(command, JSON.stringify(args), 'application/json').then(
       async (r) => done({ status: r.status, type: r.headers.get('Content-Type') || '', text: await r.text() }),
       (e) => done({ status: 0, type: '', text: String(e) }));`,
    command,
    args,
  );
}

export async function commandValue(driver: WebDriver, command: string, args: unknown = {}): Promise<unknown> {
  const reply = await callCommand(driver, command, args);
  if (reply.status !== 200) throw new Error(`${command} answered ${reply.status}: ${reply.text}`);
  return JSON.parse(reply.text);
}

export type PageMessage = { event: string; payload: unknown } | { channel: number; message: unknown };

// Resolves once the page's script has run and rendered: its listeners are in place.
export async function pageStarted(driver: WebDriver): Promise<void> {
  await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const rendered = () => (document.getElementById('root')?.childElementCount ?? 0) > 0;
     const check = () => (rendered() ? done() : setTimeout(check, 20));
     check();`,
  );
}

// Collects what the native side hands to the page from now on, in arrival order.
export async function collectMessages(driver: WebDriver): Promise<void> {
  // The page installs its own receiver when its script starts: take over only after that.
  await pageStarted(driver);
  await driver.executeScript(
    `window.__e2eMessages = [];
     window.__TIRU_IPC__.setReceiver((batch) => window.__e2eMessages.push(...batch));`,
  );
}

export function collectedMessages(driver: WebDriver): Promise<PageMessage[]> {
  return driver.executeScript('return window.__e2eMessages;');
}

export async function waitForMessages(
  driver: WebDriver,
  done: (messages: PageMessage[]) => boolean,
  timeoutMs = 10_000,
): Promise<PageMessage[]> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const messages = await collectedMessages(driver);
    if (done(messages)) return messages;
    if (Date.now() > deadline) throw new Error(`messages so far: ${JSON.stringify(messages).slice(0, 500)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export interface FetchResult {
  status: number;
  contentRange: string | null;
  contentType: string | null;
  bytes: number[];
}

// A fetch from the page's own origin; the body comes back as numbers (keep it small).
export function pageFetch(driver: WebDriver, url: string, init: RequestInit = {}): Promise<FetchResult> {
  return driver.executeAsyncScript(
    `const [url, init, done] = arguments;
     fetch(url, init).then(
       async (r) => done({ status: r.status, contentRange: r.headers.get('Content-Range'),
                           contentType: r.headers.get('Content-Type'),
                           bytes: Array.from(new Uint8Array(await r.arrayBuffer())) }),
       (e) => done({ status: 0, contentRange: null, contentType: null, bytes: [], error: String(e) }));`,
    url,
    init,
  );
}

export function assetUrlOf(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

export async function mediaBase(driver: WebDriver): Promise<string> {
  return driver.executeScript('return window.__TIRU_IPC__.mediaBase;');
}

// The name of the open document, as the top bar shows it.
export function fileLabel(driver: WebDriver): Promise<string | null> {
  return driver.executeScript("return document.querySelector('[data-tiru-file-identity] b')?.textContent ?? null;");
}

// Hands `path` to the running program by a second launch, as a file manager does, and waits
// until the top bar names it.
export async function openByLaunch(program: RunningProgram, path: string, timeoutMs = 15_000): Promise<void> {
  const code = await program.launchAgain([path]);
  if (code !== 0) throw new Error(`the second launch with ${path} ended with ${code}`);
  const name = path.split('/').at(-1);
  await program.driver.wait(async () => (await fileLabel(program.driver)) === name, timeoutMs, `${name} was not opened`);
}

// A fresh profile shows the splash over the page for a few seconds; a click sends it away.
// The waits are generous: on a busy machine the page may take half a minute to start.
export async function dismissSplash(driver: WebDriver): Promise<void> {
  await driver.wait(until.elementLocated(By.css('[data-tiru-topbar]')), 60_000);
  const splash = await driver.findElements(By.css('[data-tiru-splash]'));
  if (splash.length === 0) return;
  await splash[0]!.click().catch(() => undefined);
  // The driver may report the splash stale while it is being taken away: look again.
  const splashGone = () => driver.findElements(By.css('[data-tiru-splash]')).then((found) => found.length === 0, () => false);
  await driver.wait(splashGone, 20_000);
}

// Clicks a button of the top bar by its text, once the bar has been revealed.
export async function clickTopBarButton(driver: WebDriver, label: string): Promise<void> {
  const bar = await driver.findElement(By.css('[data-tiru-topbar]'));
  // From elsewhere first: a pointer already resting on the bar sends no new hover.
  await driver.actions().move({ x: 1, y: 400 }).move({ origin: bar }).perform();
  const button = await driver.findElement(By.xpath(`//*[@data-tiru-topbar-actions]/button[normalize-space()='${label}']`));
  await driver.wait(until.elementIsEnabled(button), 2_000);
  await driver.wait(async () => (await button.getCssValue('opacity')) === '1', 2_000);
  await button.click();
}

// Takes the page screenshot that the chat sends, draws it on a canvas and answers what
// `summary` (a function of the data URI, the canvas and its 2D context, as script text) makes of it.
export async function summariseScreenshot<T>(driver: WebDriver, summary: string): Promise<T> {
  await driver.executeScript(await bundleForPage('test/capture_entry.ts', 'TiruCapture'));
  return driver.executeAsyncScript<T>(
    `const done = arguments[0];
     const summarise = ${summary};
     TiruCapture.pageScreenshot().then(async (uri) => {
       const image = new Image();
       image.src = uri;
       await image.decode();
       const canvas = document.createElement('canvas');
       canvas.width = image.naturalWidth;
       canvas.height = image.naturalHeight;
       const context = canvas.getContext('2d');
       context.drawImage(image, 0, 0);
       done(summarise(uri, canvas, context));
     }, (error) => done({ error: String(error) }));`,
  );
}
