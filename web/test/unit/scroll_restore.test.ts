import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { ViewStateMemory } from '../../src/documents/view_state';
import { classify, RESUME_READING_EVENT, scrollRatio, startScrollRestore, targetScrollTop } from '../../src/views/scroll_restore';

// An element with scroll metrics of our choosing; scrollTop is clamped as a browser clamps it.
class StubScroller {
  scrollHeight: number;
  clientHeight = 500;
  private top = 0;
  private readonly listeners = new Set<() => void>();
  readonly ownerDocument = { defaultView: { getComputedStyle: () => ({ overflowY: 'auto' }) } };
  readonly tagName = 'DIV';
  readonly id = 'pages';
  readonly className = '';

  constructor(height: number) {
    this.scrollHeight = height;
  }
  get scrollTop() {
    return this.top;
  }
  set scrollTop(value: number) {
    this.top = Math.max(0, Math.min(value, Math.max(0, this.scrollHeight - this.clientHeight)));
  }
  // The user scrolls: the position changes and a scroll event follows.
  userScroll(top: number) {
    this.scrollTop = top;
    this.listeners.forEach((listener) => listener());
  }
  addEventListener(_type: string, listener: () => void) {
    this.listeners.add(listener);
  }
  removeEventListener(_type: string, listener: () => void) {
    this.listeners.delete(listener);
  }
  querySelectorAll() {
    return [];
  }
}

let memory: ViewStateMemory;
let logs: string[];
let events: EventTarget;
const PATH = '/docs/long.pdf';

function start(scroller: StubScroller) {
  return startScrollRestore(PATH, scroller as unknown as Element, {
    memory,
    saveReadingPosition: () => undefined,
    log: (...values) => logs.push(values.join(' ')),
    now: () => Date.now(),
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
    events,
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  memory = new ViewStateMemory();
  logs = [];
  events = new EventTarget();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('ratios', () => {
  test.each([
    [{ scrollTop: 250, scrollHeight: 1500, clientHeight: 500 }, 0.25],
    [{ scrollTop: 5000, scrollHeight: 1500, clientHeight: 500 }, 1],
    [{ scrollTop: 0, scrollHeight: 400, clientHeight: 500 }, 0],
  ])('%o has ratio %f', (metrics, ratio) => {
    expect(scrollRatio(metrics)).toBe(ratio);
  });

  test('the target of a ratio is rounded; 0 without scrolling', () => {
    expect(targetScrollTop({ scrollTop: 0, scrollHeight: 1501, clientHeight: 500 }, 1 / 3)).toBe(334);
    expect(targetScrollTop({ scrollTop: 0, scrollHeight: 500, clientHeight: 500 }, 0.5)).toBe(0);
  });

  test.each([
    ['nothing set yet', 300, -1, -1, 'continue'],
    ['within 2 px of ours', 302, 300, 2000, 'continue'],
    ['moved and shrunk by more than 4 px', 100, 300, 2005, 'restart-content-rebuilt'],
    ['moved and no longer scrolling', 0, 300, -1, 'restart-content-rebuilt'],
    ['moved by someone else', 100, 300, 2000, 'stop-user-scrolled'],
  ] as const)('%s: %s', (_name, top, setTop, lastHeight, step) => {
    const height = _name.includes('no longer') ? 504 : 2000;
    expect(classify({ scrollTop: top, scrollHeight: height, clientHeight: 500 }, setTop, lastHeight)).toBe(step);
  });
});

describe('restoring', () => {
  test('growing content is followed and the restore ends three checks after the height settles', async () => {
    memory.write(PATH, { scrollRatio: 0.5 });
    const scroller = new StubScroller(1000);
    start(scroller);
    expect(scroller.scrollTop).toBe(250);
    for (const height of [2000, 3000, 4000]) {
      scroller.scrollHeight = height;
      await vi.advanceTimersByTimeAsync(100);
      expect(scroller.scrollTop).toBe((height - 500) / 2);
    }
    await vi.advanceTimersByTimeAsync(200);
    expect(logs.some((line) => line.includes('收手'))).toBe(false);
    await vi.advanceTimersByTimeAsync(100);
    expect(logs.filter((line) => line.includes('收手'))).toEqual([expect.stringContaining('内容已稳定 target=0.5 reached=0.500')]);
    await vi.advanceTimersByTimeAsync(1000);
    expect(scroller.scrollTop).toBe(1750);
  });

  test('a user scroll ends the restore at once and the position is saved 150 ms later', async () => {
    memory.write(PATH, { scrollRatio: 0.5 });
    const scroller = new StubScroller(2500);
    start(scroller);
    scroller.userScroll(400);
    expect(logs.at(-1)).toContain('用户自己滚了');
    await vi.advanceTimersByTimeAsync(149);
    expect(memory.read(PATH).scrollRatio).toBe(0.5);
    await vi.advanceTimersByTimeAsync(1);
    expect(memory.read(PATH).scrollRatio).toBe(0.2);
    expect(scroller.scrollTop).toBe(400);
  });

  test('content rebuilt four times gives up', async () => {
    memory.write(PATH, { scrollRatio: 0.5 });
    const scroller = new StubScroller(2500);
    start(scroller);
    for (let n = 1; n <= 4; n++) {
      // The view throws its content away and starts again from the top.
      scroller.scrollHeight = 500;
      scroller.scrollTop = 0;
      await vi.advanceTimersByTimeAsync(100);
      scroller.scrollHeight = 2500;
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(logs.filter((line) => line.includes('重来'))).toEqual(['[VS] 内容被重建，恢复重来 #1', '[VS] 内容被重建，恢复重来 #2', '[VS] 内容被重建，恢复重来 #3']);
    expect(logs.at(-1)).toContain('内容反复重建，放弃');
  });

  test('a document shorter than its window logs after 8 s that nothing scrolls', async () => {
    memory.write(PATH, { scrollRatio: 0.5 });
    start(new StubScroller(300));
    await vi.advanceTimersByTimeAsync(7_900);
    expect(logs.some((line) => line.includes('找不到'))).toBe(false);
    await vi.advanceTimersByTimeAsync(200);
    expect(logs.at(-1)).toBe('[VS] ⚠️ 找不到会滚的元素（内容可能就是不够长） long.pdf');
  });

  test('a ratio of 0 restores nothing', async () => {
    const scroller = new StubScroller(2500);
    start(scroller);
    await vi.advanceTimersByTimeAsync(1000);
    expect(scroller.scrollTop).toBe(0);
    expect(logs.some((line) => line.includes('收手'))).toBe(false);
  });

  test('content that never grows times out after 8 s', async () => {
    memory.write(PATH, { scrollRatio: 0.5 });
    const scroller = new StubScroller(600);
    start(scroller);
    scroller.scrollHeight = 500;
    await vi.advanceTimersByTimeAsync(8_100);
    expect(logs.at(-1)).toContain('超时（内容一直没长出来）');
  });

  test('a resume request for this path jumps there; one for another path is ignored; release stops everything', async () => {
    const scroller = new StubScroller(2500);
    const release = start(scroller);
    events.dispatchEvent(new CustomEvent(RESUME_READING_EVENT, { detail: { path: '/other.pdf', ratio: 1 } }));
    expect(scroller.scrollTop).toBe(0);
    events.dispatchEvent(new CustomEvent(RESUME_READING_EVENT, { detail: { path: PATH, ratio: 0.25 } }));
    expect(scroller.scrollTop).toBe(500);
    release();
    events.dispatchEvent(new CustomEvent(RESUME_READING_EVENT, { detail: { path: PATH, ratio: 1 } }));
    scroller.userScroll(100);
    await vi.advanceTimersByTimeAsync(1000);
    expect(scroller.scrollTop).toBe(100);
    expect(memory.read(PATH).scrollRatio).toBe(0.25);
  });
});
