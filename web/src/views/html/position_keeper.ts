import type { deckTools } from './deck_tools';

// Where the document was left: a deck's slide index (-1 when none), else the scroll ratio.
export interface FramePosition {
  slide: number;
  ratio: number;
}

export type PositionReport = { slide: number; ratio: null } | { slide: null; ratio: number };

// Restores the saved position, then reports every change of it (every 400 ms and on scroll); answers
// whether the document is a deck. Self-contained on purpose: its source is injected into frames.
export function keepPosition(win: Window, tools: typeof deckTools, saved: FramePosition, report: (position: PositionReport) => void): { deck: boolean; stop(): void } {
  const doc = win.document;
  const scroller = () => doc.scrollingElement ?? doc.documentElement;
  const scrollToRatio = () => {
    const element = scroller();
    element.scrollTop = saved.ratio * (element.scrollHeight - element.clientHeight);
  };
  const deck = tools(win);
  const isDeck = deck.isDeck();
  const timers: number[] = [];
  if (isDeck && saved.slide > 0) {
    win.location.hash = `#${saved.slide}`;
    win.dispatchEvent(new HashChangeEvent('hashchange'));
    for (let step = 0; step < 200; step++) {
      const current = deck.currentSlide();
      if (current === null || current === saved.slide) break;
      deck.page(current < saved.slide ? 'next' : 'prev');
    }
  } else if (saved.ratio > 0) {
    // Repeated while pictures and fonts still change the page's height.
    scrollToRatio();
    let times = 0;
    const again = win.setInterval(() => {
      scrollToRatio();
      if (++times >= 12) win.clearInterval(again);
    }, 120);
    timers.push(again);
  }
  let last = '';
  const check = () => {
    const slide = isDeck ? deck.currentSlide() : null;
    const element = scroller();
    const range = element.scrollHeight - element.clientHeight;
    const position: PositionReport = slide !== null ? { slide, ratio: null } : { slide: null, ratio: range > 0 ? element.scrollTop / range : 0 };
    const key = JSON.stringify(position);
    if (key === last) return;
    last = key;
    report(position);
  };
  timers.push(win.setInterval(check, 400));
  win.addEventListener('scroll', check, { passive: true });
  return {
    deck: isDeck,
    stop() {
      timers.forEach((timer) => win.clearInterval(timer));
      win.removeEventListener('scroll', check);
    },
  };
}
