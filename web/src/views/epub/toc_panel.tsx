import { useEffect, useRef } from 'react';
import type { Lookup } from '../../i18n/translate';
import type { EpubTocEntry } from './book_contents';

export interface TocPanelProps {
  toc: readonly EpubTocEntry[];
  active: number;
  open: boolean;
  t: Lookup;
  onOpen(open: boolean): void;
  onEntry(index: number): void;
}

const ACTIVE_MARGIN_PX = 8;

export const entryIndent = (level: number) => 10 + (Math.min(level, 6) - 1) * 14;

// Keeps the active entry in view inside the panel's list, with a small margin.
function revealInList(list: HTMLElement, entry: HTMLElement): void {
  const top = entry.offsetTop;
  if (top - ACTIVE_MARGIN_PX < list.scrollTop) list.scrollTop = top - ACTIVE_MARGIN_PX;
  else if (top + entry.offsetHeight + ACTIVE_MARGIN_PX > list.scrollTop + list.clientHeight) {
    list.scrollTop = top + entry.offsetHeight + ACTIVE_MARGIN_PX - list.clientHeight;
  }
}

export function TocPanel({ toc, active, open, t, onOpen, onEntry }: TocPanelProps) {
  const list = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const entry = list.current?.querySelector<HTMLElement>('[data-active]');
    if (list.current && entry) revealInList(list.current, entry);
  }, [active, open]);

  if (!open) {
    return (
      <button type="button" className="tiru-epub-toc-show" title={t('epubTocShow')} onClick={() => onOpen(true)}>
        ☷ {t('epubToc')}
      </button>
    );
  }
  return (
    <aside id="tiru-epub-toc" className="tiru-epub-toc" aria-label={t('epubTocAria')}>
      <div className="tiru-epub-toc-head">
        <span>{t('epubToc')}</span>
        <button type="button" title={t('epubTocHide')} aria-label={t('epubTocHide')} onClick={() => onOpen(false)}>
          ›
        </button>
      </div>
      <div ref={list} className="tiru-epub-toc-list">
        {toc.map((entry, index) => (
          <button
            type="button"
            key={index}
            className="tiru-epub-toc-entry"
            title={entry.label}
            data-active={index === active || undefined}
            aria-current={index === active || undefined}
            style={{ paddingLeft: entryIndent(entry.level) }}
            onClick={() => onEntry(index)}
          >
            {entry.label}
          </button>
        ))}
      </div>
    </aside>
  );
}
