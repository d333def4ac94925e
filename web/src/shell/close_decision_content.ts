import type { DraftableState } from '../documents/draftable_state';
import type { CloseAction } from '../documents/shell_state';
import type { UiLanguage } from '../i18n/translate';
import { inLanguage } from './in_language';

export interface CloseDecisionContent {
  label: string;
  message: string;
  saveLabel: string;
  // Retry of the draft protection, offered while it has not succeeded.
  retryLabel: string | null;
  goOnLabel: string;
  goOnEnabled: boolean;
  cancelLabel: string;
}

// What the close-protection decision says: discarding is offered only once the work is
// protected as a draft, or when there is no draft to protect.
export function closeDecisionContent(
  action: CloseAction,
  draftable: DraftableState | null,
  isProtected: boolean,
  language: UiLanguage,
): CloseDecisionContent {
  const text = (chinese: string, english: string) => inLanguage(language, chinese, english);
  const isNew = draftable?.kind === 'new';
  const unprotected = draftable !== null && !isProtected;
  let message: string;
  if (!draftable) {
    message = text(
      '此格式有未保存改动，且暂不支持恢复草稿；如需保留请先保存。',
      'This format has unsaved changes and does not support a recovery draft. Save before closing to keep them.',
    );
  } else if (unprotected) {
    message = text(
      '本机草稿保护失败。请重试草稿保护或直接保存；为避免丢失最新改动，暂不允许放弃。',
      'Recovery draft protection failed. Retry it or Save; discarding is disabled to avoid losing the latest changes.',
    );
  } else if (isNew) {
    message = text(
      '这篇还没保存成文件，已存进侧栏「未保存的草稿」，随时可以回来。',
      "This document isn't saved as a file yet. It's kept in Unsaved drafts in the sidebar — come back to it anytime.",
    );
  } else {
    message = text('本机恢复草稿已保护，但这些改动尚未写入源文件。', 'Your recovery draft is protected, but these changes are not in the source file.');
  }
  let goOnLabel: string;
  if (!isNew) goOnLabel = text('放弃源文件改动', 'Discard source changes');
  else if (action === 'new') goOnLabel = text('先放着，新建', 'Keep it, new document');
  else if (action === 'open') goOnLabel = text('先放着，打开', 'Keep it, open');
  else goOnLabel = text('先放着，关闭', 'Keep it, close');
  return {
    label: isNew ? text('这篇还没保存成文件', 'Not saved as a file yet') : text('源文件尚未保存', 'Unsaved source changes'),
    message,
    saveLabel: isNew ? text('保存为文件…', 'Save as file…') : text('保存', 'Save'),
    retryLabel: unprotected ? text('重试草稿保护', 'Retry draft') : null,
    goOnLabel,
    goOnEnabled: !unprotected,
    cancelLabel: text('取消', 'Cancel'),
  };
}
