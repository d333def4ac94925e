import { useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import type { Lookup } from '../i18n/translate';
import type { AgentAnnotationStore, AnnotationBadge } from './annotation_store';
import type { HighlightStore } from './highlight_store';
import { ANNOTATION_HIGHLIGHT, paintCustomHighlight } from './mark_painting';
import { currentPage } from './page_context';
import { annotationUi, copySelection, EDITOR_COMMAND_EVENT, isMarkable, selectionEnd } from './selection_copy';
import { textIndex } from './text_anchor';

export const AUTO_MENU_MS = 4_000;
export const COPIED_TOAST_MS = 1_400;
const BADGE_REFRESH_MS = 1_500;

export interface SelectionMenuProps {
  currentFile: string | null;
  // The chat panel or the agent window is open: selections become annotations at once.
  auto: boolean;
  onAdd(): void;
  highlights: HighlightStore;
  annotations: AgentAnnotationStore;
  t: Lookup;
}

type Menu =
  | { kind: 'manual'; x: number; y: number; range: Range; editor: HTMLElement | null; touches: boolean }
  | { kind: 'auto'; x: number; y: number; id: string; quote: string };

const EDITOR = '[contenteditable="true"]';

function liveRange(): Range | null {
  const selection = document.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  return isMarkable(range) ? range : null;
}

function editorOf(range: Range): HTMLElement | null {
  const node = range.commonAncestorContainer;
  return (node.nodeType === Node.ELEMENT_NODE ? (node as Element) : node.parentElement)?.closest<HTMLElement>(EDITOR) ?? null;
}

const brushArmed = () => document.querySelector(`${EDITOR}.tiru-format-brush-active`) !== null;

// The floating menu over a selection in the main window, the annotation badges and the copied toast.
export function SelectionMenu({ currentFile, auto, onAdd, highlights, annotations, t }: SelectionMenuProps) {
  const [menu, setMenu] = useState<Menu | null>(null);
  const [badges, setBadges] = useState<AnnotationBadge[]>([]);
  const [copied, setCopied] = useState(false);
  const version = useSyncExternalStore(annotations.subscribe, () => annotations.list(currentFile ?? '').length);

  useEffect(() => annotations.setCurrentFile(currentFile), [annotations, currentFile]);

  const refreshBadges = useCallback(() => {
    const found = currentFile === null ? [] : annotations.ranges(currentFile, () => textIndex(document.body));
    paintCustomHighlight(document, ANNOTATION_HIGHLIGHT, found.map(({ range }) => range));
    setBadges(currentFile === null ? [] : annotations.badges(currentFile, () => textIndex(document.body)));
  }, [annotations, currentFile]);

  useEffect(() => {
    refreshBadges();
    const stop = annotations.subscribe(refreshBadges);
    const timer = version > 0 ? setInterval(refreshBadges, BADGE_REFRESH_MS) : null;
    window.addEventListener('resize', refreshBadges);
    window.addEventListener('scroll', refreshBadges, true);
    return () => {
      stop();
      if (timer !== null) clearInterval(timer);
      window.removeEventListener('resize', refreshBadges);
      window.removeEventListener('scroll', refreshBadges, true);
    };
  }, [annotations, refreshBadges, version]);

  const copy = useCallback((text: string) => {
    setMenu(null);
    void copySelection(text, document.getSelection()).catch(() => undefined);
    setCopied(true);
    setTimeout(() => setCopied(false), COPIED_TOAST_MS);
  }, []);

  // Manual mode: the menu follows the selection.
  useEffect(() => {
    if (auto || currentFile === null) return setMenu(null);
    const place = () => {
      const range = brushArmed() ? null : liveRange();
      const end = range && selectionEnd(range);
      if (!range || !end) return setMenu((shown) => (shown?.kind === 'manual' ? null : shown));
      const editor = editorOf(range);
      const x = Math.min(end.right, window.innerWidth - (editor ? 210 : 170));
      const y = Math.min(end.bottom + 6, window.innerHeight - 40);
      setMenu({ kind: 'manual', x, y, range, editor, touches: !editor && highlights.touches(currentFile, range) });
    };
    document.addEventListener('selectionchange', place);
    window.addEventListener('scroll', place, true);
    return () => {
      document.removeEventListener('selectionchange', place);
      window.removeEventListener('scroll', place, true);
    };
  }, [auto, currentFile, highlights]);

  // Auto mode: a finished selection becomes an annotation at once.
  useEffect(() => {
    if (!auto || currentFile === null) return;
    let hide: ReturnType<typeof setTimeout> | null = null;
    const take = () => {
      const range = liveRange();
      const end = range && selectionEnd(range);
      if (!range || !end) return;
      const index = textIndex(document.body);
      const added = annotations.isDuplicate(currentFile, range, index) ? null : annotations.add(currentFile, range, '', currentPage(), index);
      document.getSelection()?.removeAllRanges();
      if (!added) return;
      setMenu({ kind: 'auto', x: Math.min(end.right, window.innerWidth - 170), y: Math.min(end.bottom + 6, window.innerHeight - 40), id: added.id, quote: added.quote });
      if (hide !== null) clearTimeout(hide);
      hide = setTimeout(() => setMenu(null), AUTO_MENU_MS);
    };
    const onKeyUp = (event: KeyboardEvent) => event.key === 'Shift' && take();
    document.addEventListener('mouseup', take);
    document.addEventListener('keyup', onKeyUp);
    return () => {
      document.removeEventListener('mouseup', take);
      document.removeEventListener('keyup', onKeyUp);
      if (hide !== null) clearTimeout(hide);
    };
  }, [auto, currentFile, annotations]);

  const press = (run: () => void) => (event: React.MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    run();
  };

  const annotate = (range: Range) => {
    if (currentFile === null) return;
    const index = textIndex(document.body);
    if (!annotations.isDuplicate(currentFile, range, index)) annotations.add(currentFile, range, '', currentPage(), index);
    document.getSelection()?.removeAllRanges();
    setMenu(null);
    onAdd();
  };

  const editorCommand = (editor: HTMLElement, id: 'highlight' | 'copy-format') => {
    editor.dispatchEvent(new CustomEvent(EDITOR_COMMAND_EVENT, { bubbles: true, detail: { id } }));
    setMenu(null);
  };

  return (
    <>
      {currentFile !== null &&
        badges.map((badge) => (
          <button
            key={badge.id}
            type="button"
            className="tiru-annot-badge"
            {...annotationUi}
            title={badge.note || t('annotRemoveTip')}
            style={{ left: badge.x, top: badge.y }}
            onMouseDown={press(() => annotations.remove(currentFile, badge.id))}
          >
            {badge.n}
          </button>
        ))}
      {menu?.kind === 'manual' && (
        <div className="tiru-annot-pill" {...annotationUi} style={{ left: menu.x, top: menu.y }}>
          <button type="button" onMouseDown={press(() => annotate(menu.range))}>
            {'✎ '}
            {t('annotAdd')}
          </button>
          <button type="button" onMouseDown={press(() => copy(menu.range.toString()))}>
            {'📋 '}
            {t('copy')}
          </button>
          {menu.editor ? (
            <>
              <button type="button" onMouseDown={press(() => editorCommand(menu.editor!, 'highlight'))}>
                {'🖍 '}
                {t('selHighlight')}
              </button>
              <button type="button" onMouseDown={press(() => editorCommand(menu.editor!, 'copy-format'))}>
                {'🖌 '}
                {t('selCopyFormat')}
              </button>
            </>
          ) : (
            <button
              type="button"
              onMouseDown={press(() => {
                highlights.toggle(currentFile!, menu.range, currentPage());
                document.getSelection()?.removeAllRanges();
                setMenu(null);
              })}
            >
              {'🖍 '}
              {t(menu.touches ? 'selUnhighlight' : 'selHighlight')}
            </button>
          )}
        </div>
      )}
      {menu?.kind === 'auto' && (
        <div className="tiru-annot-pill" {...annotationUi} style={{ left: menu.x, top: menu.y }}>
          <button
            type="button"
            onMouseDown={press(() => {
              annotations.remove(currentFile!, menu.id);
              copy(menu.quote);
            })}
          >
            {'📋 '}
            {t('copy')}
          </button>
        </div>
      )}
      {copied && (
        <div className="tiru-annot-toast" {...annotationUi} role="status">
          {'✓ '}
          {t('copied')}
        </div>
      )}
    </>
  );
}
