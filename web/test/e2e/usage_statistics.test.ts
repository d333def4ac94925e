import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, until as webdriverUntil, type WebDriver } from 'selenium-webdriver';
import { afterEach, expect, test } from 'vitest';
import { clickTopBarButton, dismissSplash, openByLaunch } from './page.ts';
import { shippedProgram, startProgram, testProgram, type ProgramDirs, type RunningProgram } from './program.ts';
import { optIn, startSink, type Sink, type SinkAnswer } from './statistics_sink.ts';

let program: RunningProgram | undefined;
let sink: Sink | undefined;

afterEach(async () => {
  await program?.dispose();
  program = undefined;
  await sink?.close();
  sink = undefined;
});

async function startWithSink(options: { optedIn: boolean; program?: string; answer?: SinkAnswer }): Promise<WebDriver> {
  sink = await startSink(options.answer);
  const url = sink.url;
  program = await startProgram(options.program ?? testProgram, undefined, (dirs: ProgramDirs) => {
    dirs.env.TIRU_E2E_STATISTICS_ENDPOINT = url;
  });
  const driver = program.driver;
  await optIn(driver, options.optedIn);
  return driver;
}

const kinds = () => sink!.received.map(({ body }) => body.kind);

// Generous: on a busy machine the program may take long to start and to send.
async function until(check: () => boolean, what: string): Promise<void> {
  const deadline = Date.now() + 60_000;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(sink?.received)}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

test('a default profile sends nothing over a whole run', async () => {
  const driver = await startWithSink({ optedIn: false });
  const file = join(program!.dirs.home, 'note.md');
  writeFileSync(file, '# Note\n');
  await program!.launchAgain([file]);
  await driver.executeScript("setTimeout(() => { throw new Error('boom'); });");
  await driver.sleep(2_000);
  await program!.restart();
  await driver.sleep(2_000);
  expect(sink!.received).toEqual([]);
});

test('opted in: launch, an open handed over by a second launch, a cleaned crash, and the quit of the run before', async () => {
  const driver = await startWithSink({ optedIn: true });
  const dirs = program!.dirs;
  await until(() => kinds().includes('launch'), 'launch');
  const file = join(dirs.home, 'handed over.md');
  writeFileSync(file, '# Handed over\n');
  await program!.launchAgain([file]);
  await until(() => kinds().includes('open'), 'open');
  await driver.executeScript(`setTimeout(() => { throw new Error('cannot read ' + arguments[0]); });`, join(dirs.home, 'secret.md'));
  await until(() => kinds().includes('crash'), 'crash');

  const open = sink!.received.find(({ body }) => body.kind === 'open')!;
  expect(open.contentType).toBe('application/json');
  expect(Object.keys(open.body)).toEqual(['device_id', 'kind', 'platform', 'app_version', 'hour', 'fmt', 'via']);
  expect(open.body).toMatchObject({ platform: 'linux', fmt: 'markdown', via: 'assoc' });
  const crash = sink!.received.find(({ body }) => body.kind === 'crash')!;
  expect(JSON.stringify(crash.body)).not.toContain(dirs.root);
  expect(JSON.stringify(crash.body)).toContain('<path>');

  // The run's quit arrives before the next run's launch: sent as the window goes, or by the next start.
  const before = sink!.received.length;
  await program!.restart();
  await dismissSplash(program!.driver);
  await until(() => kinds().slice(before).includes('launch'), 'the second launch');
  const after = kinds().slice(before);
  expect(after.indexOf('quit')).toBeGreaterThanOrEqual(0);
  expect(after.indexOf('quit')).toBeLessThan(after.indexOf('launch'));
});

test('the shipped program, opted in, sends nothing to a sink named in its environment', async () => {
  await startWithSink({ optedIn: true, program: shippedProgram });
  await program!.driver.sleep(3_000);
  expect(sink!.received).toEqual([]);
});

const EDITOR = '[data-tiru-view="BlockEditor"] .ProseMirror';

// Opens a Markdown file handed over by a second launch, types into it and saves it.
async function editAndSave(driver: WebDriver, name: string): Promise<void> {
  const file = join(program!.dirs.home, name);
  writeFileSync(file, '# Plan\n\nfrom disk\n');
  await program!.launchAgain([file]);
  await clickTopBarButton(driver, 'Edit');
  const editor = await driver.wait(webdriverUntil.elementLocated(By.css(EDITOR)), 10_000);
  await driver.executeScript('arguments[0].focus();', editor);
  await editor.sendKeys('typed ');
  await driver.wait(async () => (await driver.findElements(By.xpath("//*[@data-tiru-topbar-actions]/button[normalize-space()='● Save']"))).length > 0, 10_000);
  await clickTopBarButton(driver, '● Save');
}

test('opted in: a saved edit sends "edit", and closing the window sends the quit with its length', async () => {
  const driver = await startWithSink({ optedIn: true });
  await until(() => kinds().includes('launch'), 'launch');
  await editAndSave(driver, 'plan.md');
  await until(() => kinds().includes('edit'), 'edit');
  const edit = sink!.received.find(({ body }) => body.kind === 'edit')!;
  expect(Object.keys(edit.body)).toEqual(['device_id', 'kind', 'platform', 'app_version', 'hour', 'fmt']);
  expect(edit.body).toMatchObject({ fmt: 'markdown' });

  await program!.quit();
  await until(() => kinds().includes('quit'), 'quit');
  const quit = sink!.received.find(({ body }) => body.kind === 'quit')!;
  expect(Object.keys(quit.body)).toEqual(['device_id', 'kind', 'platform', 'app_version', 'hour', 'dur_s']);
  expect(quit.body.dur_s).toEqual(expect.any(Number));
});

test.each<{ answer: SinkAnswer }>([{ answer: '500' }, { answer: 'drop' }, { answer: 'hang' }, { answer: 'refuse' }])(
  'a sink that answers $answer changes nothing for the user: files open and the program quits',
  async ({ answer }) => {
    await startWithSink({ optedIn: true, answer });
    if (answer !== 'refuse') await until(() => kinds().includes('launch'), 'launch');
    for (const name of ['first.md', 'second.md']) {
      const file = join(program!.dirs.home, name);
      writeFileSync(file, `# ${name}\n`);
      await openByLaunch(program!, file, 60_000);
    }
    // Ends within the harness's wait, though a send may still be on its way to a sink that never answers.
    await program!.quit();
  },
  300_000,
);
