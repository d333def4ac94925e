import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Builder, type WebDriver } from 'selenium-webdriver';

export const repoRoot = resolve(fileURLToPath(new URL('../../../', import.meta.url)));
export const buildDir = process.env.TIRU_BUILD_DIR ?? join(repoRoot, 'build');

// The shipped program, and the test build that adds the end-to-end test commands.
export const shippedProgram = join(buildDir, 'harnic-tiru');
export const testProgram = join(buildDir, 'harnic-tiru-e2e');
// The name that the program reports to WebDriver (its product name).
const programName = 'Harnic Tiru';

export interface ProgramDirs {
  root: string;
  home: string;
  tiruHome: string;
  openedUrls: string;
  // The test program writes its exit code here when it ends.
  exitCodeFile: string;
  pidFile: string;
  startFile: string;
  env: Record<string, string>;
}

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? done(address.port) : fail(new Error('no port'))));
    });
  });
}

// A process that is gone or a zombie has ended; it may go between any two reads of /proc.
export function hasEnded(pid: number): boolean {
  try {
    return readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z');
  } catch {
    return true;
  }
}

async function waitFor(check: () => boolean | Promise<boolean>, what: string, timeoutMs = 20_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Fresh HOME, XDG_* and TIRU_HOME folders, and a session bus of the test's own, so that
// no test sees another's data or its running program.
function freshDirs(): ProgramDirs {
  const root = mkdtempSync(join(tmpdir(), 'tiru-e2e-'));
  const dir = (name: string) => {
    const path = join(root, name);
    mkdirSync(path, { recursive: true, mode: 0o700 });
    return path;
  };
  const home = dir('home');
  const tiruHome = dir('tiru-home');
  const env: Record<string, string> = {
    HOME: home,
    XDG_DATA_HOME: dir('xdg-data'),
    XDG_CONFIG_HOME: dir('xdg-config'),
    XDG_CACHE_HOME: dir('xdg-cache'),
    XDG_STATE_HOME: dir('xdg-state'),
    XDG_RUNTIME_DIR: dir('xdg-runtime'),
    TIRU_HOME: tiruHome,
    TIRU_E2E_OPENED_URLS: join(root, 'opened-urls.txt'),
    TIRU_E2E_EXIT_CODE: join(root, 'exit-code.txt'),
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(root, 'bus')}`,
    NO_AT_BRIDGE: '1',
  };
  return {
    root,
    home,
    tiruHome,
    openedUrls: env.TIRU_E2E_OPENED_URLS!,
    exitCodeFile: env.TIRU_E2E_EXIT_CODE!,
    pidFile: join(root, 'program.pid'),
    startFile: join(root, 'started-ns'),
    env,
  };
}

function shellQuote(value: string): string {
  return `'${value.replaceAll("'", `'\\''`)}'`;
}

// WebKitWebDriver starts the binary itself; this wrapper gives it the test's environment
// and records its process id and start time. A restart writes them again while the test may
// read them, so each is written aside and renamed into place, never seen half-written.
function writeWrapper(dirs: ProgramDirs, program: string): string {
  const wrapper = join(dirs.root, 'program.sh');
  const exports = Object.entries(dirs.env)
    .map(([name, value]) => `export ${name}=${shellQuote(value)}`)
    .join('\n');
  const record = (command: string, file: string) => `${command} > ${shellQuote(`${file}.part`)} && mv ${shellQuote(`${file}.part`)} ${shellQuote(file)}`;
  writeFileSync(wrapper, `#!/bin/sh\n${exports}\n${record('echo $$', dirs.pidFile)}\n${record('date +%s%N', dirs.startFile)}\nexec ${shellQuote(program)} "$@"\n`);
  chmodSync(wrapper, 0o755);
  return wrapper;
}

function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    child.once('exit', () => done());
    child.kill('SIGTERM');
  });
}

export interface RunningProgram {
  driver: WebDriver;
  dirs: ProgramDirs;
  pid(): number;
  // When the wrapper handed over to the program, in milliseconds since the epoch.
  startedAtMs(): number;
  // Ends the WebDriver session, which closes the window and ends the program.
  quit(): Promise<void>;
  // Starts the program again with the same folders.
  restart(): Promise<void>;
  // Launches the program once more beside the running one, with these arguments.
  launchAgain(args: string[]): Promise<number>;
  dispose(): Promise<void>;
}

// `prepare` runs on the fresh folders before the program starts (desktop entries, settings).
export async function startProgram(program = testProgram, browserName = programName, prepare?: (dirs: ProgramDirs) => void): Promise<RunningProgram> {
  if (!existsSync(program)) throw new Error(`${program} is missing: build first (scripts/build.sh)`);
  const dirs = freshDirs();
  prepare?.(dirs);
  const bus = spawn('dbus-daemon', ['--session', '--nofork', `--address=${dirs.env.DBUS_SESSION_BUS_ADDRESS}`], {
    stdio: 'ignore',
  });
  await waitFor(() => existsSync(join(dirs.root, 'bus')), 'the session bus');
  const wrapper = writeWrapper(dirs, program);
  const port = await freePort();
  const webdriver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
  await waitFor(
    () =>
      fetch(`http://127.0.0.1:${port}/status`).then(
        (r) => r.ok,
        () => false,
      ),
    'WebKitWebDriver',
  );

  const session = () =>
    new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName,
        'webkitgtk:browserOptions': { binary: wrapper, args: ['--automation'] },
      })
      .build();

  let driver = await session();
  const running: RunningProgram = {
    get driver() {
      return driver;
    },
    dirs,
    pid() {
      const pid = Number(readFileSync(dirs.pidFile, 'utf8').trim());
      // 0 or less would signal the test's own process group.
      if (!Number.isInteger(pid) || pid <= 0) throw new Error(`no process id in ${dirs.pidFile}`);
      return pid;
    },
    startedAtMs: () => Number(BigInt(readFileSync(dirs.startFile, 'utf8').trim()) / 1000n) / 1000,
    async quit() {
      const pid = running.pid();
      await driver.quit();
      await waitFor(() => hasEnded(pid), 'the program to end');
    },
    async restart() {
      await running.quit();
      driver = await session();
    },
    launchAgain(args) {
      return new Promise((done, fail) => {
        const child = spawn(program, args, { env: { ...process.env, ...dirs.env }, stdio: 'ignore' });
        child.once('error', fail);
        child.once('exit', (code) => done(code ?? -1));
      });
    },
    async dispose() {
      // A window that holds its close (unsaved work, a hung page) must not hold the next test up.
      const quit = driver.quit().catch(() => undefined);
      await Promise.race([quit, new Promise((settle) => setTimeout(settle, 20_000))]);
      try {
        process.kill(running.pid(), 'SIGKILL');
      } catch {
        // already ended, or never started
      }
      await Promise.all([stop(webdriver), stop(bus)]);
      // The web view's helper processes may still be writing their storage as they end. A folder
      // they keep filling past that is left in /tmp rather than failing the test that ran.
      try {
        rmSync(dirs.root, { recursive: true, force: true, maxRetries: 30, retryDelay: 200 });
      } catch (error) {
        console.warn(`left ${dirs.root}: ${String(error)}`);
      }
    },
  };
  return running;
}
