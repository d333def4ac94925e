import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { clickTopBarButton, dismissSplash, openByLaunch, summariseScreenshot } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

const CSV_ROWS = 200_000;

function writeFixtures(dir: string): void {
  writeFileSync(join(dir, 'tool.py'), 'import os\n\n\ndef greet(name):\n    """Say hello."""\n    return f"hello {name}"\n');
  const lines = ['id,name,amount'];
  for (let i = 1; i <= CSV_ROWS; i++) lines.push(`${i},"item ${i}, boxed",${(i * 1.5).toFixed(2)}`);
  writeFileSync(join(dir, 'big.csv'), lines.join('\n') + '\n');
}

const openFile = (program: RunningProgram, name: string): Promise<void> => openByLaunch(program, join(program.dirs.home, name));

// The page still runs scripts and paints frames: a frozen window answers neither.
async function nextFrame(driver: WebDriver): Promise<void> {
  await driver.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
}

describe('code view and tables in the program', () => {
  let program: RunningProgram;

  beforeAll(async () => {
    program = await startProgram();
    writeFixtures(program.dirs.home);
    await dismissSplash(program.driver);
    await program.driver.manage().setTimeouts({ script: 20_000 });
  });

  afterAll(async () => {
    await program?.dispose();
  });

  test('a 200,000-row CSV opens as a table and pages to its end', async () => {
    const driver = program.driver;
    await openFile(program, 'big.csv');
    await driver.wait(async () => (await driver.findElements(By.css('[data-tiru-csv-table] tbody tr'))).length === 1000, 20_000);
    await nextFrame(driver);
    const select = await driver.findElement(By.css('.tiru-csv-pager select'));
    const options = await select.findElements(By.css('option'));
    expect(options).toHaveLength(200);
    await expect(options[199]!.getText()).resolves.toMatch(/199001.200000.*200000/);

    await driver.executeScript(
      `const select = arguments[0];
       select.value = select.options[select.options.length - 1].value;
       select.dispatchEvent(new Event('change', { bubbles: true }));`,
      select,
    );
    await driver.wait(
      async () => (await driver.executeScript("return document.querySelector('[data-tiru-csv-table] tbody tr:last-child td')?.textContent;")) === '200000',
      10_000,
    );
    await nextFrame(driver);
    await expect(driver.executeScript("return document.querySelector('[data-tiru-csv-table] tbody tr td:nth-child(2)').textContent;")).resolves.toBe(
      'item 199001, boxed',
    );
  });

  test('a capture of the page is not blank', async () => {
    const driver = program.driver;
    await openFile(program, 'tool.py');
    const facts = await summariseScreenshot<{ jpeg: boolean; width: number; colours: number }>(
      driver,
      `(uri, canvas, context) => {
         const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
         const colours = new Set();
         for (let i = 0; i < data.length; i += 4 * 97) colours.add((data[i] >> 4) + '.' + (data[i + 1] >> 4) + '.' + (data[i + 2] >> 4));
         return { jpeg: uri.startsWith('data:image/jpeg'), width: canvas.width, colours: colours.size };
       }`,
    );
    expect(facts.jpeg).toBe(true);
    expect(facts.width).toBeGreaterThan(0);
    expect(facts.width).toBeLessThanOrEqual(1200);
    // Text, gutters and the top bar give many colours; a blank capture has one.
    expect(facts.colours).toBeGreaterThan(8);
  });

  // Last: the edit leaves the document modified, and opening another file would ask first.
  test('a Python file is highlighted, and an edit marks it modified', async () => {
    const driver = program.driver;
    await openFile(program, 'tool.py');
    await driver.wait(
      async () => ((await driver.executeScript("return document.querySelectorAll('.cm-content span[class]').length;")) as number) > 3,
      10_000,
      'no highlighted tokens',
    );
    await clickTopBarButton(driver, 'Edit');
    await driver.wait(async () => (await driver.findElements(By.css('.tiru-code-view[data-reading-copy="editing"]'))).length === 1, 5_000);
    const content = await driver.findElement(By.css('.cm-content'));
    await content.click();
    await content.sendKeys('# edited');
    await driver.wait(
      async () => (await driver.findElements(By.xpath("//*[@data-tiru-topbar-actions]/button[starts-with(normalize-space(), '●')]"))).length === 1,
      5_000,
      'the save button shows no change',
    );
    await expect(content.getText()).resolves.toContain('# edited');
  });
});
