import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readlinkSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { By, until } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { dismissSplash } from './page.ts';
import { buildDir, startProgram, testProgram, type RunningProgram } from './program.ts';

let program: RunningProgram | undefined;
let server: Server | undefined;
let work: string | undefined;
let restarted: number | undefined;

afterEach(async () => {
  // The program that started again belongs to no WebDriver session: it is ended here.
  try {
    if (restarted !== undefined) process.kill(restarted, 'SIGTERM');
  } catch {
    // already ended
  }
  restarted = undefined;
  await program?.dispose();
  program = undefined;
  await new Promise<void>((done) => (server ? server.close(() => done()) : done()));
  server = undefined;
  if (work) rmSync(work, { recursive: true, force: true });
  work = undefined;
});

// One version folder: the test build under the bundle's program name, its helper and bundle.json.
function versionFolder(folder: string, version: string): void {
  mkdirSync(folder, { recursive: true });
  copyFileSync(testProgram, join(folder, 'harnic-tiru'));
  copyFileSync(join(buildDir, 'tiru-pac-eval'), join(folder, 'tiru-pac-eval'));
  execFileSync('chmod', ['0755', join(folder, 'harnic-tiru'), join(folder, 'tiru-pac-eval')]);
  writeFileSync(join(folder, 'bundle.json'), JSON.stringify({ version }));
}

// A bundle running 0.9.26, and a package of 0.9.27 signed with a key pair made here.
function makeBundleAndPackage(root: string) {
  const bundle = join(root, 'bundle');
  versionFolder(join(bundle, 'versions', '0.9.26'), '0.9.26');
  symlinkSync('versions/0.9.26', join(bundle, 'current'));
  versionFolder(join(root, 'next'), '0.9.27');
  execFileSync('zip', ['-q', '-r', join(root, 'package.zip'), '.'], { cwd: join(root, 'next') });
  execFileSync('minisign', ['-G', '-W', '-p', join(root, 'key.pub'), '-s', join(root, 'key.sec')], { stdio: 'ignore' });
  execFileSync('minisign', ['-S', '-s', join(root, 'key.sec'), '-m', join(root, 'package.zip')], { stdio: 'ignore' });
  return {
    bundle,
    pubkey: readFileSync(join(root, 'key.pub')).toString('base64'),
    signature: readFileSync(join(root, 'package.zip.minisig')).toString('base64'),
    packageBytes: readFileSync(join(root, 'package.zip')),
  };
}

// Every path the feed server was asked for.
const asked: string[] = [];

async function serveFeed(feed: (base: string) => unknown, packageBytes: Buffer): Promise<string> {
  let base = '';
  asked.length = 0;
  server = createServer((request, response) => {
    asked.push(request.url ?? '');
    const path = (request.url ?? '').replace(/^http:\/\/[^/]+/, '');
    if (path === '/latest.json') response.writeHead(200, { 'content-type': 'application/json' }).end(JSON.stringify(feed(base)));
    else if (path === '/package.zip') response.writeHead(200, { 'content-length': packageBytes.length }).end(packageBytes);
    else response.writeHead(404).end();
  });
  await new Promise<void>((done) => server!.listen(0, '127.0.0.1', done));
  const address = server.address();
  base = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
  return base;
}

// A bundle running 0.9.26 (or the build folder's copy) with a loopback feed offering `version`. Proxied,
// the feed's host cannot be resolved and the loopback server plays the proxy the environment names
// (a proxied request names the whole address).
async function startWithFeed(options: { version: string; fromBuild?: boolean; tamper?: boolean; proxied?: boolean }) {
  work = mkdtempSync(join(tmpdir(), 'tiru-update-'));
  const made = makeBundleAndPackage(work);
  const bytes = options.tamper ? flipped(made.packageBytes) : made.packageBytes;
  const host = (base: string) => (options.proxied ? 'http://feed.invalid' : base);
  const base = await serveFeed((at) => ({ version: options.version, url: `${host(at)}/package.zip`, signature: made.signature }), bytes);
  program = await startProgram(options.fromBuild ? testProgram : join(made.bundle, 'current', 'harnic-tiru'), undefined, (dirs) => {
    dirs.env.TIRU_E2E_UPDATE_ENDPOINTS = `${host(base)}/latest.json`;
    dirs.env.TIRU_E2E_UPDATE_PUBKEY = made.pubkey;
    if (!options.proxied) return;
    dirs.env.http_proxy = base;
    // WebDriver talks to the program over loopback HTTP, which must not take the proxy.
    dirs.env.no_proxy = '127.0.0.1,localhost';
  });
  await dismissSplash(program.driver);
  return { bundle: made.bundle, driver: program.driver };
}

const flipped = (bytes: Buffer) => {
  const copy = Buffer.from(bytes);
  copy[copy.length >> 1]! ^= 1;
  return copy;
};

test('a bundle takes a newer signed package through the card and starts again from the new version', async () => {
  const { bundle, driver } = await startWithFeed({ version: '0.9.27' });
  const card = await driver.wait(until.elementLocated(By.css('[data-tiru-update-card="0.9.27"]')), 60_000);
  await driver.wait(async () => /ready|已就绪/.test(await card.getText()), 60_000);
  const pid = program!.pid();
  restarted = pid;
  await card.findElement(By.css('.tiru-update-card__main')).click();
  const newProgram = join(bundle, 'versions', '0.9.27', 'harnic-tiru');
  await driver.wait(async () => {
    try {
      return readlinkSync(`/proc/${pid}/exe`) === newProgram;
    } catch {
      return false;
    }
  }, 60_000);
  expect(readlinkSync(join(bundle, 'current'))).toBe('versions/0.9.27');
  // The old version goes once the new one runs.
  await driver.wait(async () => !existsSync(join(bundle, 'versions', '0.9.26')), 30_000);
});

test.each([
  { name: 'a tampered package', fromBuild: false, tamper: true, code: 'UPD-SIGNATURE' },
  { name: 'a source build', fromBuild: true, tamper: false, code: 'UPD-INSTALL' },
])('$name is refused through the card with $code and nothing changes', async ({ fromBuild, tamper, code }) => {
  const { bundle, driver } = await startWithFeed({ version: '0.9.27', fromBuild, tamper });
  const card = await driver.wait(until.elementLocated(By.css('[data-tiru-update-card="0.9.27"]')), 60_000);
  await card.findElement(By.css('.tiru-update-card__main')).click();
  const failure = await driver.wait(until.elementLocated(By.css('[data-tiru-update-error]')), 60_000);
  expect(await failure.getText()).toContain(code);
  expect(readlinkSync(join(bundle, 'current'))).toBe('versions/0.9.26');
  expect(existsSync(join(bundle, 'versions', '0.9.27'))).toBe(false);
  if (fromBuild) expect(asked.filter((path) => path !== '/latest.json')).toEqual([]);
});

test('a requested check with the same version on offer says the program is up to date', async () => {
  const { driver } = await startWithFeed({ version: '0.9.26' });
  await driver.executeScript("window.dispatchEvent(new CustomEvent('velt:check-update'))");
  await driver.wait(until.elementLocated(By.css('[data-tiru-update-message="latest"]')), 30_000);
  expect(asked).not.toContain('/package.zip');
});

test('a feed whose host cannot be resolved is reached through the proxy the environment names', async () => {
  const { driver } = await startWithFeed({ version: '0.9.27', proxied: true });
  const card = await driver.wait(until.elementLocated(By.css('[data-tiru-update-card="0.9.27"]')), 60_000);
  // The package comes the same way.
  await driver.wait(async () => /ready|已就绪/.test(await card.getText()), 60_000);
  expect(asked).toEqual(expect.arrayContaining(['http://feed.invalid/latest.json', 'http://feed.invalid/package.zip']));
});
