import { useEffect, useRef, useState, type ReactNode } from 'react';
import { splitTagText } from '../agent/tag_index';
import { useEscapeKey } from '../settings/modal_frame';

export interface PointerAnchor {
  x: number;
  y: number;
}

// Kept at least this far from the window's right edge.
const RIGHT_MARGIN = 200;

// A menu at the pointer over a full-window catcher: a click outside or Escape closes it.
export function PointerMenu({ anchor, label, onClose, children }: { anchor: PointerAnchor; label: string; onClose(): void; children: ReactNode }) {
  useEscapeKey(onClose);
  const left = Math.max(0, Math.min(anchor.x, window.innerWidth - RIGHT_MARGIN));
  return (
    <>
      <div className="tiru-menu-catcher" onClick={onClose} onContextMenu={(event) => (event.preventDefault(), onClose())} />
      <div className="tiru-menu tiru-sidebar-menu" role="menu" aria-label={label} style={{ top: anchor.y, left }}>
        {children}
      </div>
    </>
  );
}

export function MenuItem({ label, onSelect, checked }: { label: string; onSelect(): void; checked?: boolean }) {
  return (
    <button type="button" role="menuitem" className="tiru-menu-item" onClick={onSelect}>
      {checked !== undefined && <span className="tiru-menu-check">{checked ? '✓' : ''}</span>}
      {label}
    </button>
  );
}

export const MenuSeparator = () => <div className="tiru-menu-separator" role="separator" />;

export interface TagEditorProps {
  anchor: PointerAnchor;
  initial: string;
  suggestions: string[];
  texts: { placeholder: string; label: string; suggested: string };
  onCommit(tags: string[]): void;
  onClose(): void;
}

// A field for the tags of one or several files: Enter sets them, Escape closes.
export function TagEditor({ anchor, initial, suggestions, texts, onCommit, onClose }: TagEditorProps) {
  const [text, setText] = useState(initial);
  const field = useRef<HTMLInputElement>(null);
  useEscapeKey(onClose);
  useEffect(() => field.current?.focus(), []);
  const left = Math.max(0, Math.min(anchor.x, window.innerWidth - RIGHT_MARGIN));
  return (
    <>
      <div className="tiru-menu-catcher" onClick={onClose} />
      <div className="tiru-menu tiru-tag-editor" role="dialog" aria-label={texts.label} style={{ top: anchor.y, left }}>
        <input
          ref={field}
          value={text}
          placeholder={texts.placeholder}
          aria-label={texts.label}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !event.nativeEvent.isComposing) onCommit(splitTagText(text));
          }}
        />
        {suggestions.length > 0 && (
          <div className="tiru-tag-suggestions">
            <span>{texts.suggested}</span>
            {suggestions.map((tag) => (
              <button type="button" key={tag} onClick={() => setText((current) => (current.trim() === '' ? tag : `${current.trimEnd()} ${tag}`))}>
                {tag}
              </button>
            ))}
          </div>
        )}
      </div>
    </>
  );
}

// A name edited in place: the name up to its last "." is selected; Enter or leaving
// commits, Escape cancels, an unchanged name cancels.
export function InlineRename({
  initial,
  error,
  onCommit,
  onCancel,
  onTyping,
}: {
  initial: string;
  error?: string | null;
  onCommit(name: string): void;
  onCancel(): void;
  onTyping?(): void;
}) {
  const field = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  useEffect(() => {
    const input = field.current;
    if (!input) return;
    input.focus();
    const dot = initial.lastIndexOf('.');
    input.setSelectionRange(0, dot > 0 ? dot : initial.length);
  }, [initial]);
  const finish = (commit: boolean) => {
    if (done.current) return;
    const value = field.current?.value ?? initial;
    if (!commit || value === initial) {
      done.current = true;
      return onCancel();
    }
    onCommit(value);
  };
  return (
    <span className="tiru-inline-rename">
      <input
        ref={field}
        defaultValue={initial}
        data-tiru-no-drag=""
        onChange={() => {
          done.current = false;
          onTyping?.();
        }}
        onBlur={() => finish(true)}
        onKeyDown={(event) => {
          event.stopPropagation();
          if (event.key === 'Enter' && !event.nativeEvent.isComposing) finish(true);
          else if (event.key === 'Escape') finish(false);
        }}
      />
      {error && <span className="tiru-rename-error" role="alert">{error}</span>}
    </span>
  );
}
