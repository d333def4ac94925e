import { useState } from 'react';
import type { Lookup } from '../../i18n/translate';
import type { LabelColour } from './text_label';

export interface LabelInputProps {
  // Fractions of the picture.
  x: number;
  y: number;
  // The label's font size in CSS pixels at the painted size.
  fontSize: number;
  colour: LabelColour;
  t: Lookup;
  onDone(text: string): void;
  onCancel(): void;
}

// Where the label will be written: Enter draws it, Shift+Enter starts a new line, Escape cancels.
export function LabelInput({ x, y, fontSize, colour, t, onDone, onCancel }: LabelInputProps) {
  const [text, setText] = useState('');
  return (
    <textarea
      className="tiru-label-input"
      data-picture-controls=""
      autoFocus
      rows={Math.max(1, text.split('\n').length)}
      placeholder={t('imgTextPlaceholder')}
      value={text}
      style={{ left: `${x * 100}%`, top: `${y * 100}%`, fontSize, color: colour }}
      onPointerDown={(event) => event.stopPropagation()}
      onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === 'Escape') {
          event.preventDefault();
          onCancel();
        } else if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
          event.preventDefault();
          const trimmed = text.trim();
          if (trimmed === '') onCancel();
          else onDone(trimmed);
        }
      }}
    />
  );
}
