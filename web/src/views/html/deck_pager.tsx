import type { Lookup } from '../../i18n/translate';

export interface DeckPagerProps {
  frame: HTMLIFrameElement;
  t: Lookup;
  // Toolbars close before the page moves.
  onPage(): void;
}

// Pages a deck while it is edited. The deck's own scripts do not run then, so a page is one
// frame height of scrolling.
export function DeckPager({ frame, t, onPage }: DeckPagerProps) {
  const page = (sign: 1 | -1) => {
    const win = frame.contentWindow;
    if (!win) return;
    onPage();
    win.scrollBy({ top: sign * win.innerHeight, behavior: 'smooth' });
  };
  return (
    <div className="tiru-deck-pager" onMouseDown={(event) => event.preventDefault()}>
      <button type="button" title={t('slidePrevEdit')} onClick={() => page(-1)}>
        ◀
      </button>
      <span>{t('slidePageEdit')}</span>
      <button type="button" title={t('slideNextEdit')} onClick={() => page(1)}>
        ▶
      </button>
    </div>
  );
}
