import { describe, expect, test } from 'vitest';
import {
  readPositions, resumeCandidate, resumeLabel, savePosition, scheduleResumePrompt, scrollRatio, scrollTopFor,
  type ResumePromptTimers,
} from '../../src/documents/reading_positions';
import { memoryStorage, throwingStorage } from './storage_doubles';

const NOW = new Date('2026-12-17T10:00:00.000Z');

describe('saving', () => {
  test.each([
    ['/a/book.pdf', true], ['/a/notes.MD', true], ['/a/x.markdown', true], ['/a/y.Docx', true], ['/a/old.doc', true],
    ['/a/b.epub', true], ['/a/plain.txt', false], ['/a/sheet.xlsx', false], ['/a/md', false],
  ])('%s stored: %s', (path, stored) => {
    const storage = memoryStorage();
    expect(savePosition(path, 0.5, 3, NOW, storage)).toBe(stored);
    expect(path in readPositions(storage)).toBe(stored);
  });

  test('ratios are clamped and non-finite ones ignored', () => {
    const storage = memoryStorage();
    savePosition('/a.pdf', 1.7, null, NOW, storage);
    savePosition('/b.pdf', Number.NaN, null, NOW, storage);
    expect(readPositions(storage)).toEqual({ '/a.pdf': { ratio: 1, page: null, at: NOW.toISOString() } });
  });

  test('200 entries: a 201st pushes out the least recently saved; saving again makes a path the newest', () => {
    const storage = memoryStorage();
    for (let i = 0; i < 200; i++) savePosition(`/f${i}.md`, 0.5, null, NOW, storage);
    savePosition('/f0.md', 0.6, null, NOW, storage);
    savePosition('/f200.md', 0.5, null, NOW, storage);
    const keys = Object.keys(readPositions(storage));
    expect(keys).toHaveLength(200);
    expect(keys).not.toContain('/f1.md');
    expect(keys.slice(-2)).toEqual(['/f0.md', '/f200.md']);
  });

  test('unreadable storage counts as empty and never throws', () => {
    expect(readPositions(memoryStorage({ 'tiru.readingPos': '{oops' }))).toEqual({});
    expect(savePosition('/a.pdf', 0.5, null, NOW, throwingStorage())).toBe(false);
    expect(resumeCandidate('/a.pdf', throwingStorage())).toBeNull();
  });
});

describe('resume candidate', () => {
  test.each([
    [0.029, false], [0.03, true], [0.9, true],
  ])('ratio %f offered: %s', (ratio, offered) => {
    const storage = memoryStorage();
    savePosition('/a.md', ratio, null, NOW, storage);
    expect(resumeCandidate('/a.md', storage) !== null).toBe(offered);
  });

  test('stored entries with a ratio that is not a number count for nothing', () => {
    const storage = memoryStorage({ 'tiru.readingPos': JSON.stringify({ '/a.md': { ratio: '0.5' }, '/b.txt': { ratio: 0.5 } }) });
    expect(resumeCandidate('/a.md', storage)).toBeNull();
    expect(resumeCandidate('/b.txt', storage)).toBeNull();
  });

  test.each([
    [{ ratio: 0.456, page: 7, at: '' }, { key: 'resumePage', n: 7 }],
    [{ ratio: 0.456, page: 1, at: '' }, { key: 'resumePct', n: 46 }],
    [{ ratio: 0.456, page: null, at: '' }, { key: 'resumePct', n: 46 }],
  ])('label of %j', (position, label) => {
    expect(resumeLabel(position)).toEqual(label);
  });
});

test.each([
  [0, 1000, 500, 0], [250, 1000, 500, 0.5], [600, 1000, 500, 1], [10, 400, 500, 0],
])('scroll ratio of top %i in %i over %i is %f', (top, height, client, ratio) => {
  expect(scrollRatio(top, height, client)).toBe(ratio);
});

test('scroll top for a ratio', () => {
  expect(scrollTopFor(0.5, 1001, 500)).toBe(251);
  expect(scrollTopFor(0.5, 400, 500)).toBe(0);
});

describe('prompt timing', () => {
  function clock() {
    let now = 0;
    const timers: { at: number; run: () => void; id: number }[] = [];
    let next = 0;
    const api: ResumePromptTimers = {
      setTimeout: (run, ms) => {
        timers.push({ at: now + ms, run, id: ++next });
        return next;
      },
      clearTimeout: (id) => {
        const index = timers.findIndex((timer) => timer.id === id);
        if (index >= 0) timers.splice(index, 1);
      },
    };
    const advanceTo = (to: number) => {
      for (;;) {
        timers.sort((a, b) => a.at - b.at);
        const due = timers[0];
        if (!due || due.at > to) break;
        timers.shift();
        now = due.at;
        due.run();
      }
      now = to;
    };
    return { api, advanceTo };
  }

  test('shown after 700 ms, hidden 20 s later', () => {
    const { api, advanceTo } = clock();
    const seen: string[] = [];
    scheduleResumePrompt({ ratio: 0.5, page: null, at: '' }, false, () => seen.push('show'), () => seen.push('hide'), api);
    advanceTo(699);
    expect(seen).toEqual(['hide']);
    advanceTo(700);
    expect(seen).toEqual(['hide', 'show']);
    advanceTo(20_699);
    expect(seen).toEqual(['hide', 'show']);
    advanceTo(20_700);
    expect(seen).toEqual(['hide', 'show', 'hide']);
  });

  test('no prompt when this run restores the view itself, and none after cancelling', () => {
    const { api, advanceTo } = clock();
    const seen: string[] = [];
    scheduleResumePrompt({ ratio: 0.5, page: null, at: '' }, true, () => seen.push('show'), () => undefined, api);
    const cancel = scheduleResumePrompt({ ratio: 0.5, page: null, at: '' }, false, () => seen.push('show'), () => undefined, api);
    cancel();
    advanceTo(30_000);
    expect(seen).toEqual([]);
  });
});
