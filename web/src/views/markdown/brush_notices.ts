// Notices for the highlight toggle and the format brush, which report through page events.
import type { UiLanguage } from '../../i18n/translate';
import { EDITOR_BRUSH_EVENT } from '../../markdown/editor/format_brush';
import type { NoticeKind, ShowNotice } from './editor_notice';

interface BrushNotice {
  en: string;
  zh: string;
  ms: number;
  kind?: NoticeKind;
}

const NOTICES: Record<string, BrushNotice> = {
  'highlight-on': { en: 'Highlighted', zh: '已高亮', ms: 1200 },
  'highlight-off': { en: 'Highlight removed', zh: '已取消高亮', ms: 1200 },
  'brush-armed': { en: 'Format copied · drag across the text to paint · Esc to cancel', zh: '格式已复制 · 划过要改的文字就刷上去 · Esc 取消', ms: 3200 },
  'brush-applied': { en: 'Format applied · Undo restores', zh: '格式已刷上 · 撤销可恢复', ms: 1600 },
  'brush-cancelled': { en: 'Format brush cancelled', zh: '已取消格式刷', ms: 1200 },
  'brush-empty': { en: 'Select some text first', zh: '先选中一段带格式的文字', ms: 2200, kind: 'error' },
};

export function brushNoticeFor(detail: { id?: unknown; on?: unknown } | null | undefined): BrushNotice | null {
  const id = detail?.id === 'highlight' ? `highlight-${detail.on ? 'on' : 'off'}` : detail?.id;
  return typeof id === 'string' && Object.hasOwn(NOTICES, id) ? NOTICES[id]! : null;
}

// Shows the notice of each brush event raised inside `root`; answers the clean-up.
export function brushNotices(root: HTMLElement, language: UiLanguage, show: ShowNotice): () => void {
  const onBrush = (event: Event) => {
    const notice = brushNoticeFor((event as CustomEvent).detail);
    if (notice) show(language === 'en' ? notice.en : notice.zh, notice.ms, notice.kind);
  };
  root.addEventListener(EDITOR_BRUSH_EVENT, onBrush);
  return () => root.removeEventListener(EDITOR_BRUSH_EVENT, onBrush);
}
