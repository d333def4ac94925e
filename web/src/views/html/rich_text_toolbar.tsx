import { Fragment, useEffect, useState, type MouseEvent } from 'react';
import type { I18nKey } from '../../i18n/dictionary';
import type { Lookup } from '../../i18n/translate';
import { applyFormat, clearFormatting, recordFormat, runCommand, TEXT_COLOURS, type RecordedFormat } from './rich_text_commands';

interface Box {
  top: number;
  left: number;
  bottom: number;
}

// Above the selection, or below it when that would come closer than 6 px to the frame's top;
// kept inside the window.
export function toolbarPlace(frame: Box, selection: Box, windowWidth: number): { top: number; left: number } {
  let top = frame.top + selection.top - 52;
  if (top < frame.top + 6) top = frame.top + selection.bottom + 16;
  const left = Math.min(Math.max(frame.left + selection.left, 8), windowWidth - 372);
  return { top: Math.max(top, 2), left: Math.max(left, 2) };
}

interface ButtonRow {
  label: string;
  tip: I18nKey;
  run(doc: Document): void;
  // A separator follows.
  gap?: boolean;
}

const command = (name: string, value?: string) => (doc: Document) => runCommand(doc, name, value);

const BUTTONS: ButtonRow[] = [
  { label: 'B', tip: 'rtBold', run: command('bold') },
  { label: 'I', tip: 'rtItalic', run: command('italic') },
  { label: 'U', tip: 'rtUnderline', run: command('underline') },
  { label: 'S', tip: 'rtStrike', run: command('strikeThrough'), gap: true },
  { label: 'H1', tip: 'rtH1', run: command('formatBlock', 'H1') },
  { label: 'H2', tip: 'rtH2', run: command('formatBlock', 'H2') },
  { label: '', tip: 'rtP', run: command('formatBlock', 'P'), gap: true },
  { label: 'A−', tip: 'rtFontSmaller', run: command('fontSize', '2') },
  { label: 'A＋', tip: 'rtFontLarger', run: command('fontSize', '5'), gap: true },
  { label: '•', tip: 'rtUl', run: command('insertUnorderedList') },
  { label: '1.', tip: 'rtOl', run: command('insertOrderedList'), gap: true },
];

export interface RichTextToolbarProps {
  frame: HTMLIFrameElement;
  t: Lookup;
  // Every command reports a change.
  onChange(): void;
}

// Floats above the selection in an editable frame and formats it.
export function RichTextToolbar({ frame, t, onChange }: RichTextToolbarProps) {
  const [place, setPlace] = useState<{ top: number; left: number } | null>(null);
  const [shown, setShown] = useState(false);
  const [painter, setPainter] = useState<RecordedFormat | null>(null);
  const doc = frame.contentDocument;

  const reposition = () => {
    const selection = doc?.getSelection();
    if (!doc || !selection || selection.isCollapsed || selection.rangeCount === 0 || selection.toString().trim() === '') {
      return setShown(false);
    }
    const box = selection.getRangeAt(0).getBoundingClientRect();
    if (box.width === 0 && box.height === 0) return setShown(false);
    setPlace(toolbarPlace(frame.getBoundingClientRect(), box, window.innerWidth));
    setShown(true);
  };

  useEffect(() => {
    const win = frame.contentWindow;
    if (!doc || !win) return;
    const hide = () => setShown(false);
    doc.addEventListener('selectionchange', reposition);
    win.addEventListener('scroll', hide);
    // The frame runs no scripts: where its own events are not delivered, the selection is looked at in turn.
    const look = window.setInterval(reposition, 250);
    return () => {
      window.clearInterval(look);
      doc.removeEventListener('selectionchange', reposition);
      win.removeEventListener('scroll', hide);
    };
  }, [doc]);

  if (!doc) return null;
  const act = (run: (doc: Document) => void) => (event: MouseEvent) => {
    event.preventDefault();
    run(doc);
    onChange();
    reposition();
  };
  const paint = (event: MouseEvent) => {
    event.preventDefault();
    if (!painter) return setPainter(recordFormat(doc));
    applyFormat(doc, painter);
    setPainter(null);
    onChange();
    reposition();
  };
  // Buttons act on mouse-down so that the document keeps its selection and focus.
  return (
    <div
      className="tiru-rich-toolbar"
      data-shown={shown ? 'true' : 'false'}
      style={{ top: place?.top ?? 0, left: place?.left ?? 0 }}
      onMouseDown={(event) => event.preventDefault()}
    >
      {BUTTONS.map((button) => (
        <Fragment key={button.tip}>
          <button type="button" title={t(button.tip)} onMouseDown={act(button.run)}>
            {button.label || t(button.tip)}
          </button>
          {button.gap && <span className="tiru-rich-gap" />}
        </Fragment>
      ))}
      {TEXT_COLOURS.map((colour) => (
        <button
          type="button"
          key={colour}
          className="tiru-rich-colour"
          title={t('rtColor')}
          data-colour={colour}
          style={{ background: colour }}
          onMouseDown={act((target) => runCommand(target, 'foreColor', colour))}
        />
      ))}
      <span className="tiru-rich-gap" />
      <button type="button" title={t(painter ? 'rtBrushGot' : 'rtBrushIdle')} data-recorded={painter ? 'true' : 'false'} onMouseDown={paint}>
        🖌
      </button>
      <button type="button" title={t('rtClearFmt')} onMouseDown={act(clearFormatting)}>
        ⌫
      </button>
    </div>
  );
}
