import type { Page } from 'playwright-core';

// What the Office editing tests do on the page: files in the fake bridge, typing over a word
// as a user would, and the top bar's Save.

export async function writeFakeFile(page: Page, path: string, bytes: Uint8Array): Promise<void> {
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate(
    ([file, data]) => {
      const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
      fs.makeDirs(file!.slice(0, file!.lastIndexOf('/')));
      fs.writeFile(file!, Uint8Array.from(atob(data!), (c) => c.charCodeAt(0)));
    },
    [path, Buffer.from(bytes).toString('base64')],
  );
}

export async function readFakeFile(page: Page, path: string): Promise<Uint8Array> {
  return Uint8Array.from(await page.evaluate((file) => Array.from(window.__TIRU_FAKE_BRIDGE__!.core.fs.readFile(file)), path));
}

// Selects the first `word` under `root` and types `replacement` over it.
export async function typeOver(page: Page, root: string, word: string, replacement: string): Promise<void> {
  await page.evaluate(
    ([selector, target]) => {
      const walker = document.createTreeWalker(document.querySelector(selector!)!, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.textContent!.indexOf(target!);
        if (at < 0) continue;
        (node.parentElement!.closest('[contenteditable="true"]') as HTMLElement).focus();
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + target!.length);
        getSelection()!.removeAllRanges();
        getSelection()!.addRange(range);
        return;
      }
      throw new Error(`no text ${target}`);
    },
    [root, word],
  );
  await page.keyboard.type(replacement);
}

export async function saveFromTopBar(page: Page): Promise<void> {
  await page.locator('[data-tiru-topbar]').hover();
  await page.getByRole('button', { name: /Save$/ }).click();
}
