// What the view does inside the book's frame once it has loaded: zoom, copying, links,
// keeping the reading place and following it in the table of contents.
import { opener } from '../../bridge/plugins';
import { installReadingCopy } from '../reading_copy';
import { scrollRatio, targetScrollTop, RESUME_READING_EVENT } from '../scroll_restore';
import type { EpubTocEntry } from './book_contents';
import { splitTarget } from './book_paths';
import { BOOK_LINK_ATTRIBUTE } from './chapter_cleanup';

export const SAVE_DELAY_MS = 150;
// Scrolling right after a jump does not move the active entry.
export const JUMP_QUIET_MS = 400;
// An entry is passed once its target's top is this close to the frame's top.
export const ACTIVE_TOP_PX = 80;
// A jump leaves its target this far below the top.
export const JUMP_OFFSET_PX = 12;

export interface BookFrameDeps {
  path: string;
  toc: readonly EpubTocEntry[];
  chapters: ReadonlyMap<string, number>;
  savedRatio(): number;
  saveRatio(ratio: number): void;
  onActive(index: number): void;
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>;
}

export interface BookFrame {
  setZoom(zoom: number): void;
  // Scrolls the entry's target to the top and makes it active.
  jumpTo(index: number): void;
  release(): void;
}

function targetIn(doc: Document, chapter: number, fragment: string): Element | null {
  const section = doc.querySelector(`section.epub-chap[data-epub-chap="${chapter}"]`);
  if (!section) return null;
  if (!fragment) return section;
  return Array.from(section.querySelectorAll('[id]')).find((element) => element.id === fragment) ?? section;
}

export function wireBookFrame(doc: Document, deps: BookFrameDeps): BookFrame {
  const win = doc.defaultView!;
  const scroller = () => doc.scrollingElement ?? doc.documentElement;
  const targets = deps.toc.map((entry) => targetIn(doc, entry.chapter, entry.fragment));
  const copy = installReadingCopy(doc.body);
  let lastJump = -Infinity;
  let saveTimer: ReturnType<typeof setTimeout> | undefined;
  let frame = 0;

  const scrollTo = (target: Element) => {
    scroller().scrollTop += target.getBoundingClientRect().top - JUMP_OFFSET_PX;
    lastJump = performance.now();
  };

  const follow = () => {
    frame = 0;
    if (performance.now() - lastJump < JUMP_QUIET_MS) return;
    let active = targets.findIndex((target) => target !== null);
    targets.forEach((target, index) => {
      if (target && target.getBoundingClientRect().top <= ACTIVE_TOP_PX) active = index;
    });
    if (active >= 0) deps.onActive(active);
  };

  const onScroll = () => {
    if (!frame) frame = win.requestAnimationFrame(follow);
    clearTimeout(saveTimer);
    saveTimer = setTimeout(() => deps.saveRatio(scrollRatio(scroller())), SAVE_DELAY_MS);
  };

  const onClick = (event: MouseEvent) => {
    const link = (event.target as Element | null)?.closest?.('a');
    if (!link) return;
    // Nothing navigates the frame: a chapter address would blank the view.
    event.preventDefault();
    const inBook = link.getAttribute(BOOK_LINK_ATTRIBUTE);
    if (inBook !== null) {
      const { path, fragment } = splitTarget(inBook);
      const chapter = deps.chapters.get(path);
      const target = chapter === undefined ? null : targetIn(doc, chapter, fragment);
      if (target) scrollTo(target);
      return;
    }
    const href = (link.getAttribute('href') ?? '').trim();
    if (/^(?:https?|mailto):/i.test(href)) void opener.openUrl(href).catch(() => undefined);
  };

  const onResume = (event: Event) => {
    const detail = (event as CustomEvent<{ path?: unknown; ratio?: unknown }>).detail;
    if (detail?.path !== deps.path || typeof detail.ratio !== 'number') return;
    scroller().scrollTop = targetScrollTop(scroller(), detail.ratio);
  };

  const saved = deps.savedRatio();
  if (saved > 0) scroller().scrollTop = targetScrollTop(scroller(), saved);
  win.addEventListener('scroll', onScroll, { passive: true });
  doc.addEventListener('click', onClick);
  deps.events.addEventListener(RESUME_READING_EVENT, onResume);
  follow();

  return {
    setZoom(zoom) {
      doc.documentElement.style.setProperty('zoom', String(zoom));
    },
    jumpTo(index) {
      const target = targets[index];
      if (!target) return;
      scrollTo(target);
      deps.onActive(index);
    },
    release() {
      clearTimeout(saveTimer);
      if (frame) win.cancelAnimationFrame(frame);
      win.removeEventListener('scroll', onScroll);
      doc.removeEventListener('click', onClick);
      deps.events.removeEventListener(RESUME_READING_EVENT, onResume);
      copy.uninstall();
    },
  };
}
