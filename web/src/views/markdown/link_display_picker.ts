// After a link is pasted: keep it as the address, show the page's title, or make it a
// bookmark card. Escape or a press outside closes it and stops a running title fetch.
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { holdsPlainLink, isStandalone, relabelLink, showAsBookmark, type LinkRange } from '../../markdown/editor/link_display';
import { hostLabel } from '../../markdown/editor/link_rules';
import { fetchLinkTitle, type PageFetcher } from '../../markdown/editor/link_title_fetch';
import type { ShowNotice } from './editor_notice';

const TEXTS = {
  en: {
    dialog: 'Choose link display', showAs: 'Show as',
    url: 'URL', urlNote: 'Portable link', title: 'Title link', titleNote: 'Fallbacks to domain', fetching: 'Getting title…',
    bookmark: 'Web bookmark', bookmarkNote: 'Existing Tiru block', standaloneOnly: 'Standalone links only',
    keptUrl: 'Kept as URL', shownBookmark: 'Shown as web bookmark', changed: 'This link can no longer be changed',
    titleApplied: 'Link title applied', titleFallback: 'Title unavailable · domain kept', changedBeforeTitle: 'This link changed before the title arrived',
  },
  zh: {
    dialog: '选择链接显示方式', showAs: '显示为',
    url: '网址', urlNote: '可移植链接', title: '标题链接', titleNote: '失败时保留域名', fetching: '正在获取标题…',
    bookmark: '网页书签', bookmarkNote: '复用现有 Tiru 区块', standaloneOnly: '仅独立链接可用',
    keptUrl: '已保留为网址', shownBookmark: '已显示为网页书签', changed: '这个链接已无法更改显示方式',
    titleApplied: '已使用网页标题', titleFallback: '未获取到标题，已保留域名', changedBeforeTitle: '标题返回前链接已发生变化',
  },
};

export interface LinkDisplayOptions {
  language: UiLanguage;
  notice: ShowNotice;
  fetchPage: PageFetcher;
}

function optionButton(glyph: string, name: string, note: string): { button: HTMLButtonElement; note: HTMLSpanElement } {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'tiru-link-display__option';
  const noteElement = document.createElement('span');
  noteElement.className = 'tiru-link-display__note';
  noteElement.textContent = note;
  const glyphElement = document.createElement('span');
  glyphElement.className = 'tiru-link-display__glyph';
  glyphElement.textContent = glyph;
  const nameElement = document.createElement('span');
  nameElement.className = 'tiru-link-display__name';
  nameElement.textContent = name;
  button.append(glyphElement, nameElement, noteElement);
  return { button, note: noteElement };
}

// Below the link, or 44 px below the top of the link toolbar it was opened from.
export function displayPickerTop(linkBottom: number, toolbarTop: number | null, windowHeight: number): number {
  return Math.min(windowHeight - 188, toolbarTop === null ? linkBottom + 8 : toolbarTop + 44);
}

function place(view: EditorView, box: HTMLElement, range: LinkRange, toolbarTop: number | null): void {
  const editor = view.dom.getBoundingClientRect();
  const end = view.coordsAtPos(range.to);
  const width = Math.min(360, Math.max(264, editor.width - 16));
  const left = Math.min(Math.max(end.left, editor.left + 8), editor.right - 8 - width);
  box.style.width = `${width}px`;
  box.style.left = `${Math.max(8, left)}px`;
  box.style.top = `${displayPickerTop(end.bottom, toolbarTop, window.innerHeight)}px`;
}

export function openLinkDisplayPicker(view: EditorView, range: LinkRange, options: LinkDisplayOptions, toolbarTop: number | null = null): () => void {
  const text = TEXTS[options.language === 'en' ? 'en' : 'zh'];
  const backdrop = document.createElement('div');
  backdrop.className = 'tiru-link-display__backdrop';
  const box = document.createElement('div');
  box.className = 'tiru-link-display';
  box.setAttribute('role', 'dialog');
  box.setAttribute('aria-label', text.dialog);
  const header = document.createElement('div');
  header.className = 'tiru-link-display__header';
  for (const [className, content] of [['tiru-link-display__heading', text.showAs], ['tiru-link-display__host', hostLabel(range.href)], ['tiru-link-display__key', 'Esc']]) {
    const part = document.createElement('span');
    part.className = className!;
    part.textContent = content!;
    header.append(part);
  }
  const url = optionButton('↗', text.url, text.urlNote);
  const title = optionButton('Aa', text.title, text.titleNote);
  const standalone = isStandalone(view.state, range);
  const bookmark = optionButton('▰', text.bookmark, standalone ? text.bookmarkNote : text.standaloneOnly);
  bookmark.button.disabled = !standalone;
  box.append(header, url.button, title.button, bookmark.button);
  backdrop.append(box);

  let fetching: AbortController | null = null;
  const close = () => {
    fetching?.abort();
    backdrop.remove();
    view.focus();
  };
  const apply = (tr: ReturnType<typeof relabelLink>, success: string) => {
    if (!tr) {
      options.notice(text.changed, 2600);
      return close();
    }
    view.dispatch(tr);
    close();
    options.notice(success, 1600);
  };

  url.button.addEventListener('click', () => apply(relabelLink(view.state, range, range.href), text.keptUrl));
  bookmark.button.addEventListener('click', () => apply(showAsBookmark(view.state, range), text.shownBookmark));
  title.button.addEventListener('click', () => {
    if (!holdsPlainLink(view.state, range)) return apply(null, '');
    fetching?.abort();
    fetching = new AbortController();
    box.setAttribute('aria-busy', 'true');
    title.note.textContent = text.fetching;
    for (const option of [url, title, bookmark]) option.button.disabled = true;
    void fetchLinkTitle(range.href, options.fetchPage, fetching.signal).then((result) => {
      if ('cancelled' in result || view.isDestroyed) return;
      const tr = relabelLink(view.state, range, result.label);
      if (!tr) {
        options.notice(text.changedBeforeTitle, 2600);
        return close();
      }
      view.dispatch(tr);
      fetching = null;
      close();
      options.notice(result.source === 'title' ? text.titleApplied : text.titleFallback, 1800);
    });
  });
  backdrop.addEventListener('mousedown', (event) => event.target === backdrop && close());
  backdrop.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    close();
  });

  document.body.append(backdrop);
  place(view, box, range, toolbarTop);
  url.button.focus();
  return close;
}
