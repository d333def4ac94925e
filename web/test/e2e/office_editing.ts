import { By, type WebDriver } from 'selenium-webdriver';
import { clickTopBarButton, dismissSplash } from './page.ts';
import type { RunningProgram } from './program.ts';

// What the Office editing tests do in the real program: read the shown text, type over a word
// in edit mode as a user would, and read the save notice.

export async function textOf(driver: WebDriver, root: string): Promise<string> {
  return driver.executeScript(`return document.querySelector(arguments[0])?.textContent ?? '';`, root);
}

// Edit mode on, `word` under `root` selected and typed over.
export async function typeOver(driver: WebDriver, root: string, word: string, replacement: string): Promise<void> {
  await clickTopBarButton(driver, 'Edit');
  await driver.wait(async () => (await driver.findElements(By.css(`${root}[contenteditable="true"]`))).length > 0, 10_000, 'no edit mode');
  const element = await driver.findElement(By.css(root));
  await driver.executeScript(
    `const [root, word] = arguments; root.focus();
     const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
     for (let node = walker.nextNode(); node; node = walker.nextNode()) {
       const at = node.data.indexOf(word);
       if (at < 0) continue;
       const range = document.createRange(); range.setStart(node, at); range.setEnd(node, at + word.length);
       getSelection().removeAllRanges(); getSelection().addRange(range); return;
     }`,
    element,
    word,
  );
  await driver.sleep(100);
  await element.sendKeys(replacement);
  await driver.wait(async () => (await textOf(driver, root)).includes(replacement), 5_000, 'the typing did not land');
}

export async function noticeText(driver: WebDriver): Promise<string> {
  await driver.wait(async () => (await driver.findElements(By.css('[data-tiru-save-notice]'))).length > 0, 10_000, 'no save notice');
  return driver.findElement(By.css('[data-tiru-save-notice]')).getText();
}

// Hands the deck at `path` to the running program by a second launch and waits until the
// presentation view has drawn it.
export async function openDrawnDeck(program: RunningProgram, path: string): Promise<void> {
  const { driver } = program;
  await dismissSplash(driver);
  const code = await program.launchAgain([path]);
  if (code !== 0) throw new Error(`the second launch with ${path} ended with ${code}`);
  await driver.wait(
    async () => (await driver.executeScript(`return document.querySelector('[data-tiru-view="PptxView"]')?.getAttribute('data-tiru-pptx-state');`)) === 'drawn',
    30_000,
    'the deck was not drawn',
  );
}
