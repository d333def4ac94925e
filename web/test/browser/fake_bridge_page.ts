import type { Page } from 'playwright-core';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';

declare global {
  interface Window {
    __TIRU_FAKE_BRIDGE__?: FakeBridge;
  }
}

// The commands the page has called so far, in order.
export function bridgeCalls(page: Page): Promise<string[]> {
  return page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.calls.map((call) => call.command));
}

export function argsOfCalls(page: Page, command: string): Promise<unknown[]> {
  return page.evaluate(
    (name) => window.__TIRU_FAKE_BRIDGE__!.calls.filter((call) => call.command === name).map((call) => call.args),
    command,
  );
}

export function injectEvent(page: Page, event: string, payload: unknown = null): Promise<void> {
  return page.evaluate(([name, value]) => window.__TIRU_FAKE_BRIDGE__!.injectEvent(name as string, value), [event, payload]);
}

// The next answers of a command (a plugin call of the framework, say), one per call; the last repeats.
export function answerWith(page: Page, command: string, answers: unknown[]): Promise<void> {
  return page.evaluate(
    ([name, values]) => {
      const queue = [...(values as unknown[])];
      window.__TIRU_FAKE_BRIDGE__!.override(name as string, () => (queue.length > 1 ? queue.shift() : queue[0]));
    },
    [command, answers],
  );
}

export function storedJson(page: Page, key: string): Promise<unknown> {
  return page.evaluate((name) => JSON.parse(localStorage.getItem(name) ?? 'null'), key);
}

// Puts a file into the fake bridge's file system, its folder made first.
export async function writeFakeFile(page: Page, path: string, bytes: Uint8Array): Promise<void> {
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(
    ([file, data]) => {
      const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
      fs.makeDirs(file!.slice(0, file!.lastIndexOf('/')) || '/');
      fs.writeFile(file!, Uint8Array.from(atob(data!), (c) => c.charCodeAt(0)));
    },
    [path, Buffer.from(bytes).toString('base64')],
  );
}

export async function readFakeFile(page: Page, path: string): Promise<Uint8Array> {
  return Uint8Array.from(await page.evaluate((file) => Array.from(window.__TIRU_FAKE_BRIDGE__!.core.fs.readFile(file)), path));
}
