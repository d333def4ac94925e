export type PageDirection = 'next' | 'prev';

export interface DeckTools {
  isDeck(): boolean;
  // The index of the slide shown; null when it cannot be told.
  currentSlide(): number | null;
  // One step through the deck: its own control, else a frame of scrolling, else an arrow key.
  page(direction: PageDirection): void;
}

// Slide decks inside a document's window. Self-contained on purpose: the HTML view runs it from the
// page on an editable frame and injects its source into frames that run their own scripts.
export function deckTools(win: Window): DeckTools {
  const doc = win.document;
  const all = (selector: string) => Array.from(doc.querySelectorAll(selector));
  const SLIDES = 'section, .slide, [class*="slide" i], [data-slide]';
  const ACTIVE = ['active', 'present', 'current', 'is-active', 'is-current', 'selected', 'shown'];
  const LABELS = { next: ['下一', 'next', '▶', '›', '→', '»'], prev: ['上一', 'prev', '◀', '‹', '←', '«'] };

  function isDeck(): boolean {
    if (all(`${SLIDES}, [class*="reveal" i]`).length >= 2) return true;
    const next = doc.querySelector('[data-next], .next, [aria-label*="next" i], [class*="next" i]');
    return next !== null && all('section, .page, [class*="page" i]').length >= 2;
  }

  function candidates(): Element[] {
    const found = all(`${SLIDES}, [class*="reveal" i] section`);
    return found.filter((element) => !found.some((other) => other !== element && element.contains(other)));
  }

  function currentSlide(): number | null {
    const list = candidates();
    if (list.length < 2) return null;
    const index = list.findIndex((element) => ACTIVE.some((name) => element.classList.contains(name)));
    if (index >= 0) return index;
    const hash = win.location.hash.slice(1);
    return /^\d+$/.test(hash) ? Number(hash) : null;
  }

  function control(direction: PageDirection): HTMLElement | null {
    const direct = doc.querySelector<HTMLElement>(
      `[data-${direction}], .${direction}, [aria-label*="${direction}" i], [class*="${direction}" i]`,
    );
    if (direct) return direct;
    const labels = LABELS[direction];
    const named = all('button, a, [role="button"]').find((element) => {
      const text = (element.textContent ?? '').trim().toLowerCase();
      const aria = (element.getAttribute('aria-label') ?? '').trim().toLowerCase();
      return labels.some((label) => text.includes(label) || aria.includes(label));
    });
    return (named as HTMLElement | undefined) ?? null;
  }

  function page(direction: PageDirection): void {
    const target = control(direction);
    if (target) return target.click();
    const scroller = doc.scrollingElement ?? doc.documentElement;
    const sign = direction === 'next' ? 1 : -1;
    if (scroller.scrollHeight > win.innerHeight + 40) return win.scrollBy({ top: sign * win.innerHeight, behavior: 'smooth' });
    const key = direction === 'next' ? 'ArrowRight' : 'ArrowLeft';
    for (const receiver of [doc, win] as EventTarget[]) {
      const event = new (win as unknown as typeof globalThis).KeyboardEvent('keydown', { key, bubbles: true });
      Object.defineProperty(event, 'keyCode', { value: direction === 'next' ? 39 : 37 });
      receiver.dispatchEvent(event);
    }
  }

  return { isDeck, currentSlide, page };
}
