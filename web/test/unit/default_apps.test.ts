import { afterEach, describe, expect, test, vi } from 'vitest';
import type { DefaultOpenStatus, ExtStatus, GroupStatus } from '../../src/bridge/commands/records';
import { translate } from '../../src/i18n/translate';
import { startIntroduction } from '../../src/settings/default_apps/default_open_intro';
import type { DefaultOpenRequest } from '../../src/settings/default_apps/default_open_request';
import { groupNote, groupState, waitText, type GroupId } from '../../src/settings/default_apps/default_open_rules';
import { countDroppedFiles } from '../../src/settings/default_apps/drop_counting';
import { StorageKeys } from '../../src/storage/storage_keys';
import { memoryStorage, throwingStorage } from './storage_doubles';

const en = translate('en');

const ext = (name: string, fields: Partial<ExtStatus> = {}): ExtStatus => ({ ext: name, tiru: false, current: null, previous: null, ...fields });

function status(mode: string, groups: Partial<Record<GroupId, ExtStatus[]>>): DefaultOpenStatus {
  return { mode, groups: Object.entries(groups).map(([id, exts]) => ({ id, exts }) as GroupStatus) };
}

const ours = (name: string, previous: string | null = null) => ext(name, { tiru: true, current: 'Tiru', previous });

describe('a group as the dialog shows it', () => {
  test.each([
    ['md ours, markdown another’s', status('linux', { markdown: [ours('md'), ext('markdown', { current: 'Text Editor' })] }), 'partial', '1 of 2 formats use Tiru'],
    ['every type ours with a recorded handler', status('linux', { markdown: [ours('md', 'Text Editor'), ours('markdown', 'Text Editor')] }), 'on', 'Opens in Tiru · uncheck to go back to Text Editor'],
    ['recorded handlers differ', status('linux', { markdown: [ours('md', 'Text Editor'), ours('markdown', 'Kate')] }), 'on', 'Opens in Tiru · uncheck to go back to Text Editor / Kate'],
    ['nothing recorded on this desktop', status('linux', { markdown: [ours('md'), ours('markdown')] }), 'on', 'Opens in Tiru · uncheck to go back to the system default'],
    ['nothing recorded on mac', status('mac', { markdown: [ours('md'), ours('markdown')] }), 'on', 'Opens in Tiru · uncheck to go back to TextEdit'],
    ['another application has it', status('linux', { markdown: [ext('md'), ext('markdown', { current: 'Kate' })] }), 'off', 'Currently opens in Kate'],
    ['no handler at all', status('linux', { markdown: [ext('md'), ext('markdown')] }), 'off', null],
    ['missing from the status', status('linux', {}), 'off', null],
    ['no extensions', status('linux', { markdown: [] }), 'off', null],
  ])('%s', (_name, given, state, note) => {
    expect(groupState(given, 'markdown')).toBe(state);
    expect(groupNote(en, given, 'markdown')).toBe(note);
  });

  test('the wait text names the program going on and the previous application going off; none on this desktop', () => {
    const mac = status('mac', { image: [ours('png', 'Preview')] });
    expect(waitText(en, mac, { group: 'image', enable: true })).toBe('In the system dialog, click "Use Harnic Tiru".');
    expect(waitText(en, mac, { group: 'image', enable: false })).toBe('In the system dialog, click "Use Preview" to go back.');
    expect(waitText(en, status('linux', { image: [ours('png')] }), { group: 'image', enable: true })).toBeNull();
  });

  test('the nudge title names the group at both places', () => {
    const zh = translate('zh');
    expect(zh('dopNudgeTitle').replace(/\{kind\}/g, zh('dopImage'))).toBe('经常把图片拖进 Tiru？以后图片都默认用 Tiru 打开吧');
  });
});

describe('counting drops', () => {
  const linuxOff = status('linux', { markdown: [ext('md'), ext('markdown')], image: [ext('png')], pdf: [ext('pdf')] });

  async function dropAll(drops: string[][], options: { stored?: Record<string, string>; answer?: DefaultOpenStatus | Error } = {}) {
    const storage = memoryStorage(options.stored);
    const requests: DefaultOpenRequest[] = [];
    const status = vi.fn(async () => {
      if (options.answer instanceof Error) throw options.answer;
      return options.answer ?? linuxOff;
    });
    for (const paths of drops) await countDroppedFiles(paths, { storage, status, request: (request) => requests.push(request) });
    return { requests, counts: JSON.parse(storage.values.get(StorageKeys.defaultOpenDrags) ?? 'null'), asked: status.mock.calls.length };
  }

  const md = ['/n/a.md'];
  test.each([
    ['the third Markdown drop nudges', [md, md, md], {}, [{ reason: 'nudge', group: 'markdown' }], { markdown: 3 }],
    ['and the sixth', [md, md, md, md, md, md], {}, [{ reason: 'nudge', group: 'markdown' }, { reason: 'nudge', group: 'markdown' }], { markdown: 6 }],
    ['a PNG and a JPEG count once', [['/a.png', '/b.JPEG']], {}, [], { image: 1 }],
    ['other extensions, and names without one, count nowhere', [['/a.txt', '/md', '/dir.md/readme']], {}, [], null],
    ['PDF and Markdown reaching 3 together nudge for Markdown only', [['/a.pdf', '/b.markdown']], { stored: { [StorageKeys.defaultOpenDrags]: '{"markdown":2,"pdf":2}' } }, [{ reason: 'nudge', group: 'markdown' }], { markdown: 3, pdf: 3 }],
    ['"never" still counts but asks nothing', [md, md, md], { stored: { [StorageKeys.defaultOpenNever]: '1' } }, [], { markdown: 3 }],
    ['a group already on is not offered', [md, md, md], { answer: status('linux', { markdown: [ours('md'), ours('markdown')] }) }, [], { markdown: 3 }],
    ['not offered where defaults cannot change', [md, md, md], { answer: status('none', {}) }, [], { markdown: 3 }],
    ['not offered when the status fails', [md, md, md], { answer: new Error('task failed') }, [], { markdown: 3 }],
    ['damaged stored counts start again', [md], { stored: { [StorageKeys.defaultOpenDrags]: '{"markdown":"x","image":-1,"video":1.5,"pdf":4}' } }, [], { markdown: 1, pdf: 4 }],
    ['stored counts that are not JSON start again', [md], { stored: { [StorageKeys.defaultOpenDrags]: '[1,' } }, [], { markdown: 1 }],
  ] as const)('%s', async (_name, drops, options, requests, counts) => {
    const result = await dropAll(drops.map((paths) => [...paths]), options);
    expect(result.requests).toEqual(requests);
    expect(result.counts).toEqual(counts);
  });

  test('only a drop that could nudge asks for the status', async () => {
    await expect(dropAll([md, md]).then((result) => result.asked)).resolves.toBe(0);
  });

  test('a storage that fails loses the counts but never throws', async () => {
    await expect(countDroppedFiles(md, { storage: throwingStorage(), status: async () => linuxOff, request: () => undefined })).resolves.toBeUndefined();
  });
});

describe('the introduction', () => {
  afterEach(() => vi.useRealTimers());

  const partial = status('linux', { markdown: [ours('md'), ext('markdown')] });
  const everyGroupOn = status('linux', { markdown: [ours('md')], image: [ours('png')], video: [ours('mp4')], pdf: [ours('pdf')] });

  // Runs the introduction for `ms` of fake time; `busyUntil` is when the splash goes away.
  async function introduce(answer: DefaultOpenStatus | Error, options: { busyUntil?: number; ms?: number; stored?: Record<string, string> } = {}) {
    vi.useFakeTimers();
    const storage = memoryStorage(options.stored);
    const opened: number[] = [];
    const asked: number[] = [];
    const start = Date.now();
    startIntroduction({
      storage,
      status: async () => {
        asked.push(Date.now() - start);
        if (answer instanceof Error) throw answer;
        return answer;
      },
      busy: () => Date.now() - start < (options.busyUntil ?? 0),
      open: () => opened.push(Date.now() - start),
    });
    await vi.advanceTimersByTimeAsync(options.ms ?? 100_000);
    return { opened, asked, shown: storage.values.get(StorageKeys.defaultOpenIntro) ?? null };
  }

  test.each([
    ['opens 1.5 s after mount', partial, {}, { opened: [1_500], asked: [1_500], shown: '1' }],
    ['waits in 2-second steps while the splash is up', partial, { busyUntil: 6_000 }, { opened: [7_500], asked: [1_500, 3_500, 5_500, 7_500], shown: '1' }],
    ['every group on: marked shown, never shown', everyGroupOn, {}, { opened: [], asked: [1_500], shown: '1' }],
    ['mode "none": the key stays unset', status('none', {}), {}, { opened: [], asked: [1_500], shown: null }],
    ['a failed status: the key stays unset', new Error('down'), {}, { opened: [], asked: [1_500], shown: null }],
    ['shown before: nothing is asked', partial, { stored: { [StorageKeys.defaultOpenIntro]: '1' } }, { opened: [], asked: [], shown: '1' }],
  ] as const)('%s', async (_name, answer, options, expected) => {
    await expect(introduce(answer, options)).resolves.toEqual(expected);
  });

  test('gives up after 30 more tries while something else stays on screen', async () => {
    const result = await introduce(partial, { busyUntil: Number.POSITIVE_INFINITY, ms: 200_000 });
    expect(result.asked).toHaveLength(31);
    expect(result.asked.at(-1)).toBe(1_500 + 30 * 2_000);
    expect(result).toMatchObject({ opened: [], shown: null });
  });
});
