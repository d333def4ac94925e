// A rich Markdown document in the real program: its pictures come through the asset scheme
// and its links to other local documents open them.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { dismissSplash } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
});

afterAll(async () => {
  await program?.dispose();
});

const document = `# Trip notes

| day | place |
| --- | ----- |
| 1   | Lyon  |

Distance grows as $d = v t$.

> [!NOTE]
> Trains leave early.

- [x] tickets
- [ ] hotel

![map](pictures/map%20one.png)

Next: [the second day](../day2.md).
`;

test('headings, a table, maths, a callout, a task list and a local picture show; a link to a local document opens it', async () => {
  const folder = join(program.dirs.home, 'trip', 'notes');
  mkdirSync(join(folder, 'pictures'), { recursive: true });
  execFileSync('convert', ['-size', '30x20', 'xc:#3366cc', join(folder, 'pictures', 'map one.png')]);
  writeFileSync(join(folder, 'day1.md'), document);
  writeFileSync(join(program.dirs.home, 'trip', 'day2.md'), '# Second day\n');
  const driver = program.driver;

  await expect(program.launchAgain([join(folder, 'day1.md')])).resolves.toBe(0);
  const reader = await driver.wait(until.elementLocated(By.css('[data-tiru-view="MarkdownReader"]')), 20_000);
  const shown = (): Promise<Record<string, unknown>> =>
    driver.executeScript(`
      const view = document.querySelector('[data-tiru-view="MarkdownReader"]');
      const picture = view.querySelector('img');
      return {
        heading: view.querySelector('h1')?.id,
        cells: [...view.querySelectorAll('td')].map((cell) => cell.textContent),
        maths: view.querySelectorAll('.katex').length > 0,
        callout: view.querySelector('.callout-note') !== null,
        tasks: view.querySelectorAll('.task-list-item').length,
        pictureWidth: picture?.complete ? picture.naturalWidth : 0,
        pictureScheme: picture?.getAttribute('src')?.split(':')[0],
      };`);
  await driver.wait(async () => (await shown()).pictureWidth === 30, 10_000, 'the local picture did not load');
  expect(await shown()).toEqual({
    heading: 'trip-notes',
    cells: ['1', 'Lyon'],
    maths: true,
    callout: true,
    tasks: 2,
    pictureWidth: 30,
    pictureScheme: 'asset',
  });

  await reader.findElement(By.linkText('the second day')).click();
  await driver.wait(
    async () => (await driver.executeScript("return document.querySelector('[data-tiru-view] h1')?.textContent;")) === 'Second day',
    10_000,
    'the linked document did not open',
  );
});
