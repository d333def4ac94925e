import { useEffect, useRef } from 'react';
import { fileKind, fileKindLabelKey } from '../documents/file_kind';
import { baseName } from '../documents/paths';
import type { Lookup } from '../i18n/translate';
import type { ViewChoice } from './view_table';

export interface ViewPlaceholderProps {
  choice: ViewChoice;
  path: string | null;
  t: Lookup;
  autoFocus: boolean;
  onChange(text: string): void;
}

// Stands in for a view until it is built: text views show their text (editors as plain
// text areas), the others name the file and its kind.
export function ViewPlaceholder({ choice, path, t, autoFocus, onChange }: ViewPlaceholderProps) {
  const area = useRef<HTMLTextAreaElement>(null);
  // A new document started by typing goes on after what was typed.
  useEffect(() => {
    const node = area.current;
    if (autoFocus && node) node.setSelectionRange(node.value.length, node.value.length);
    // Only when the editor appears.
  }, []);
  const common = { className: 'tiru-view-placeholder', 'data-tiru-view': choice.view };
  if (choice.text !== null && choice.editable) {
    return (
      <textarea
        ref={area}
        {...common}
        value={choice.text}
        autoFocus={autoFocus}
        spellCheck={false}
        onChange={(event) => onChange(event.target.value)}
      />
    );
  }
  if (choice.text !== null) return <pre {...common}>{choice.text}</pre>;
  return (
    <div {...common}>
      <span className="tiru-muted">
        {path ? `${t(fileKindLabelKey(fileKind(path)))} · ${baseName(path)}` : ''}
      </span>
    </div>
  );
}
