import { execFileSync } from 'node:child_process';
import { By, type WebDriver } from 'selenium-webdriver';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { visibleWindows, waitUntil } from './desktop.ts';
import { dismissSplash, summariseScreenshot } from './page.ts';
import { startProgram, type RunningProgram } from './program.ts';

let program: RunningProgram;

beforeAll(async () => {
  program = await startProgram();
  await dismissSplash(program.driver);
});

afterAll(async () => {
  await program?.dispose();
});

const darkVariant = (pid: number) => {
  const [window] = visibleWindows(pid);
  if (!window) return false;
  return execFileSync('xprop', ['-id', window, '_GTK_THEME_VARIANT'], { encoding: 'utf8' }).trim().endsWith('"dark"');
};

const look = (driver: WebDriver) =>
  driver.executeScript<{ theme: string | null; skin: string | null }>(
    "const root = document.documentElement; return { theme: root.getAttribute('data-theme'), skin: root.getAttribute('data-skin') };",
  );

async function click(driver: WebDriver, css: string): Promise<void> {
  const element = await driver.wait(async () => (await driver.findElements(By.css(css)))[0], 5_000, `${css} is missing`);
  await element!.click();
}

// The mean brightness (0 to 255) of the screenshot's bottom-left corner, where the page's background shows.
const cornerBrightness = (driver: WebDriver) =>
  summariseScreenshot<number>(
    driver,
    `(uri, canvas, context) => {
       const data = context.getImageData(0, canvas.height - 20, 20, 20).data;
       let sum = 0;
       for (let i = 0; i < data.length; i += 4) sum += (data[i] + data[i + 1] + data[i + 2]) / 3;
       return sum / (data.length / 4);
     }`,
  );

test('the dark theme reaches the window frame and the page capture, and theme and skin survive a restart', async () => {
  const { driver } = program;
  await waitUntil(() => !darkVariant(program.pid()), 'the light variant at start');

  await click(driver, '[data-tiru-settings-button]');
  await click(driver, '[data-tiru-settings-row="theme"] button:nth-child(2)');
  await driver.wait(async () => (await look(driver)).theme === 'dark', 5_000, 'the page did not turn dark');
  await waitUntil(() => darkVariant(program.pid()), 'the dark variant of the window');
  await expect(cornerBrightness(driver)).resolves.toBeLessThan(60);

  await click(driver, '[data-tiru-settings-row="appearance"] button');
  await click(driver, '[data-tiru-skin-card="neu"]');
  await driver.wait(async () => (await look(driver)).skin === 'neu', 5_000, 'Soft UI was not applied');

  await program.restart();
  await expect(look(program.driver)).resolves.toEqual({ theme: 'dark', skin: 'neu' });
  await waitUntil(() => darkVariant(program.pid()), 'the dark variant after the restart');
});
