// Outside pictures from Debian packages open in the image view (Chromium, fake bridge) at
// the size ImageMagick reports.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, expect, test } from 'vitest';
import { startBrowserHarness, type BrowserHarness } from '../browser/browser_harness.ts';

// Every n-th of a long list, so that each kind of file is met without opening thousands.
const sample = (files: string[], most: number) => files.filter((_, i) => i % Math.max(1, Math.ceil(files.length / most)) === 0);

const packageFiles = (name: string, pattern: RegExp) =>
  execFileSync('dpkg', ['-L', name]).toString().split('\n').filter((path) => pattern.test(path)).sort();

const SHOWN = /\.(png|jpe?g|gif|webp|svg|bmp|ico|tiff?)$/i;

function corpus(): string[] {
  return [
    ...packageFiles('libpython3.11-testsuite', /\/imghdrdata\/[^/]+$/).filter((path) => SHOWN.test(path)),
    ...sample(packageFiles('adwaita-icon-theme', /\.png$/), 60),
    ...sample(packageFiles('adwaita-icon-theme', /\.svg$/), 60),
    ...packageFiles('clang-tools-14', /bugcatcher\.ico$/),
  ];
}

// ImageMagick's size of the first frame (an icon file's largest frame is what engines show);
// null when ImageMagick cannot read the file (SVG features beyond its renderer).
function magickSize(path: string): string | null {
  let sizes: string[];
  try {
    sizes = execFileSync('identify', ['-format', '%w %h\n', path], { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim().split('\n');
  } catch {
    return null;
  }
  if (!path.toLowerCase().endsWith('.ico')) return sizes[0]!;
  return sizes.sort((a, b) => Number(b.split(' ')[0]) - Number(a.split(' ')[0]))[0]!;
}

let harness: BrowserHarness;
beforeAll(async () => {
  harness = await startBrowserHarness();
});
afterAll(async () => {
  await harness?.close();
});

test('every outside picture opens at the size ImageMagick reports', async () => {
  const files = corpus();
  expect(files.length).toBeGreaterThan(0);
  const { page } = await harness.openPage('/');
  await page.locator('[data-tiru-topbar]').waitFor();
  const mismatches: string[] = [];
  for (const path of files) {
    const base64 = readFileSync(path).toString('base64');
    await page.evaluate(
      ([target, data]) => {
        const fs = window.__TIRU_FAKE_BRIDGE__!.core.fs;
        fs.makeDirs(target.slice(0, target.lastIndexOf('/')));
        fs.writeFile(target, Uint8Array.from(atob(data), (c) => c.charCodeAt(0)));
        window.__TIRU_FAKE_BRIDGE__!.handOverFiles([target]);
      },
      [path, base64] as const,
    );
    const expected = magickSize(path)?.replace(' ', ' × ') ?? '';
    const shown = await page
      .waitForFunction(
        (name) => {
          const view = document.querySelector('[data-tiru-view="ImageView"]');
          const identity = document.querySelector('[data-tiru-file-identity] b')?.textContent;
          if (!view || identity !== name) return null;
          if (view.querySelector('.tiru-image-failed')) return 'failed';
          return view.querySelector('.tiru-picture-status')?.textContent ?? null;
        },
        path.split('/').pop(),
        { timeout: 15_000 },
      )
      .then((handle) => handle.jsonValue() as Promise<string>)
      .catch(() => 'no answer');
    if (!shown.includes(`Source ${expected}`)) mismatches.push(`${path}: ImageMagick ${expected || 'unreadable'}, shown ${shown}`);
  }
  expect(mismatches).toEqual([]);
}, 900_000);
