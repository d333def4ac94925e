import type { Page } from 'playwright-core';

// What the Office editing tests do on the page: typing over a word as a user would, and the
// top bar's Save.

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
