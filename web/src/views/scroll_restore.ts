// Keeps and regains a view's place: finds the element that scrolls, saves its scroll ratio
// when the user stops scrolling, and after a (re)render scrolls back to it while the content
// is still growing, giving up when the user scrolls or the content keeps being rebuilt.
import { createContext, useContext, useEffect, type RefObject } from 'react';
import { DebugLog } from '../debug/debug_log';
import { baseName } from '../documents/paths';
import type { ViewStateMemory } from '../documents/view_state';

export const SAVE_DELAY_MS = 150;
export const FIND_RETRY_MS = 150;
export const FIND_GIVE_UP_MS = 8_000;
export const CHECK_MS = 100;
export const RESTORE_TIMEOUT_MS = 8_000;
const OURS_PX = 2;
const SCROLLS_PX = 4;
const SHRINK_PX = 4;
const STABLE_CHECKS = 3;
const REBUILDS_TOLERATED = 3;

export const RESUME_READING_EVENT = 'tiru:resume-reading';

export interface ScrollMetrics {
  scrollTop: number;
  scrollHeight: number;
  clientHeight: number;
}

export function scrollRatio({ scrollTop, scrollHeight, clientHeight }: ScrollMetrics): number {
  const range = scrollHeight - clientHeight;
  return range > 0 ? Math.min(1, Math.max(0, scrollTop / range)) : 0;
}

export function targetScrollTop({ scrollHeight, clientHeight }: ScrollMetrics, ratio: number): number {
  const range = scrollHeight - clientHeight;
  return range > 0 ? Math.round(range * ratio) : 0;
}

export type RestoreStep = 'continue' | 'restart-content-rebuilt' | 'stop-user-scrolled';

// `setTop`: the scrollTop the restore last set (-1 none); `lastHeight`: the height last seen (-1 none).
export function classify(metrics: ScrollMetrics, setTop: number, lastHeight: number): RestoreStep {
  if (setTop < 0 || Math.abs(metrics.scrollTop - setTop) <= OURS_PX) return 'continue';
  const rebuilt = metrics.scrollHeight <= metrics.clientHeight + SCROLLS_PX || (lastHeight >= 0 && lastHeight - metrics.scrollHeight > SHRINK_PX);
  return rebuilt ? 'restart-content-rebuilt' : 'stop-user-scrolled';
}

const SCROLLING_OVERFLOW = new Set(['auto', 'scroll', 'overlay']);

function scrolls(element: Element): boolean {
  if (element.scrollHeight - element.clientHeight <= SCROLLS_PX) return false;
  const view = element.ownerDocument.defaultView;
  return !!view && SCROLLING_OVERFLOW.has(view.getComputedStyle(element).overflowY);
}

// The outer element when it scrolls, else its first descendant (document order) that does.
export function findScrollingElement(outer: Element): Element | null {
  if (scrolls(outer)) return outer;
  for (const element of outer.querySelectorAll('*')) if (scrolls(element)) return element;
  return null;
}

export interface ScrollRestoreDeps {
  memory: Pick<ViewStateMemory, 'read' | 'write'>;
  // The reading position (ratio and, where the view has pages, the page).
  saveReadingPosition(path: string, ratio: number): void;
  log(...values: unknown[]): void;
  now(): number;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;
}

function describe(element: Element): string {
  const id = element.id ? `#${element.id}` : '';
  const classes = typeof element.className === 'string' && element.className ? `.${element.className.trim().split(/\s+/).join('.')}` : '';
  return `${element.tagName.toLowerCase()}${id}${classes}`;
}

// One view's scroll keeping, from start to release.
export function startScrollRestore(path: string, outer: Element, deps: ScrollRestoreDeps): () => void {
  let scroller: Element | null = null;
  let findTimer: unknown = null;
  let saveTimer: unknown = null;
  let checkTimer: unknown = null;
  let restoring = false;
  let target = 0;
  let started = 0;
  let setTop = -1;
  let lastHeight = -1;
  let stable = 0;
  let rebuilds = 0;
  const findStarted = deps.now();

  const clear = (timer: unknown) => {
    if (timer !== null) deps.clearTimer(timer);
    return null;
  };

  const end = (reason: string) => {
    checkTimer = clear(checkTimer);
    restoring = false;
    const reached = scroller ? scrollRatio(scroller).toFixed(3) : '0.000';
    deps.log('[VS] scroll restore 收手:', reason, `target=${target}`, `reached=${reached}`, `${deps.now() - started}ms`);
  };

  const scheduleCheck = () => {
    checkTimer = deps.setTimer(check, CHECK_MS);
  };

  const check = () => {
    checkTimer = null;
    const element = scroller;
    if (!element || !restoring) return;
    const step = classify(element, setTop, lastHeight);
    if (step === 'stop-user-scrolled') return end('用户自己滚了');
    if (step === 'restart-content-rebuilt') {
      rebuilds++;
      if (rebuilds > REBUILDS_TOLERATED) return end('内容反复重建，放弃');
      deps.log(`[VS] 内容被重建，恢复重来 #${rebuilds}`);
      setTop = -1;
      lastHeight = -1;
      stable = 0;
      started = deps.now();
    }
    const top = targetScrollTop(element, target);
    if (top <= 0) {
      lastHeight = element.scrollHeight;
      stable = 0;
      setTop = -1;
      if (deps.now() - started >= RESTORE_TIMEOUT_MS) return end('超时（内容一直没长出来）');
      return scheduleCheck();
    }
    if (element.scrollHeight === lastHeight) stable++;
    else {
      stable = 0;
      lastHeight = element.scrollHeight;
    }
    element.scrollTop = top;
    setTop = element.scrollTop;
    if (stable >= STABLE_CHECKS) return end('内容已稳定');
    if (deps.now() - started >= RESTORE_TIMEOUT_MS) return end('超时（内容还在长）');
    scheduleCheck();
  };

  const restore = () => {
    checkTimer = clear(checkTimer);
    target = deps.memory.read(path).scrollRatio;
    if (!(target > 0)) return;
    restoring = true;
    started = deps.now();
    setTop = -1;
    lastHeight = -1;
    stable = 0;
    rebuilds = 0;
    check();
  };

  const save = () => {
    saveTimer = null;
    if (restoring || !scroller) return;
    const ratio = scrollRatio(scroller);
    deps.memory.write(path, { scrollRatio: ratio });
    deps.saveReadingPosition(path, ratio);
  };

  const onScroll = () => {
    // A hand on the scroll bar ends a restore at once; the restore's own moves are ignored.
    if (restoring && scroller) {
      if (classify(scroller, setTop, lastHeight) !== 'stop-user-scrolled') return;
      end('用户自己滚了');
    }
    saveTimer = clear(saveTimer);
    saveTimer = deps.setTimer(save, SAVE_DELAY_MS);
  };

  const onResume = (event: Event) => {
    const detail = (event as CustomEvent<{ path?: unknown; ratio?: unknown }>).detail;
    if (!detail || detail.path !== path || typeof detail.ratio !== 'number') return;
    deps.memory.write(path, { scrollRatio: detail.ratio });
    if (scroller) restore();
  };

  const find = () => {
    findTimer = null;
    const element = findScrollingElement(outer);
    if (!element) {
      if (deps.now() - findStarted >= FIND_GIVE_UP_MS) {
        deps.log('[VS] ⚠️ 找不到会滚的元素（内容可能就是不够长）', baseName(path));
        return;
      }
      findTimer = deps.setTimer(find, FIND_RETRY_MS);
      return;
    }
    scroller = element;
    deps.log('[VS] 滚动元素:', describe(element), baseName(path));
    element.addEventListener('scroll', onScroll, { passive: true });
    restore();
  };

  deps.events.addEventListener(RESUME_READING_EVENT, onResume);
  find();

  return () => {
    findTimer = clear(findTimer);
    saveTimer = clear(saveTimer);
    checkTimer = clear(checkTimer);
    restoring = false;
    scroller?.removeEventListener('scroll', onScroll);
    deps.events.removeEventListener(RESUME_READING_EVENT, onResume);
  };
}

// The shell's per-path view settings, handed to the views by the view host.
export const ViewScrollMemory = createContext<Pick<ViewStateMemory, 'read' | 'write'> | null>(null);

// Until reading positions are kept, saving one does nothing.
const keepNoReadingPosition = () => undefined;

export function useViewScrollRestore(path: string | null | undefined, outer: RefObject<Element | null>, enabled = true): void {
  const memory = useContext(ViewScrollMemory);
  useEffect(() => {
    const element = outer.current;
    if (!enabled || !path || !element || !memory) return;
    return startScrollRestore(path, element, {
      memory,
      saveReadingPosition: keepNoReadingPosition,
      log: DebugLog,
      now: () => performance.now(),
      setTimer: (run, ms) => setTimeout(run, ms),
      clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
      events: window,
    });
  }, [path, outer, enabled, memory]);
}
