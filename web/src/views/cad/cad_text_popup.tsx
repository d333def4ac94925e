import { useEffect, useRef, useState } from 'react';
import type { I18nKey } from '../../i18n/dictionary';
import type { Lookup } from '../../i18n/translate';
import { POPUP_WIDTH, type OfferedText } from './cad_edit_rules';

const KIND_KEYS: Record<string, I18nKey> = { text: 'cadEditKindText', mtext: 'cadEditKindMtext', attrib: 'cadEditKindAttrib', dim: 'cadEditKindDim' };

interface CadTextPopupProps {
  t: Lookup;
  text: OfferedText;
  value: string;
  place: { left: number; top: number };
  onConfirm(value: string): void;
  onCancel(): void;
}

// Changes one text: Enter confirms, Shift+Enter breaks the line, Escape cancels.
export function CadTextPopup({ t, text, value, place, onConfirm, onCancel }: CadTextPopupProps) {
  const [draft, setDraft] = useState(value);
  const area = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    area.current?.focus();
    area.current?.select();
  }, []);
  const changed = value !== text.original;
  const rows = Math.min(4, Math.max(1, draft.split('\n').length));
  return (
    <div
      className="tiru-cad-popup"
      role="dialog"
      style={{ left: place.left, top: place.top, width: POPUP_WIDTH }}
      onPointerDown={(event) => event.stopPropagation()}
      onPointerUp={(event) => event.stopPropagation()}
    >
      <div className="tiru-cad-popup-head">
        {t(KIND_KEYS[text.record.k] ?? 'cadEditKindText')}
        {text.record.k === 'attrib' && text.record.tag ? ` · ${text.record.tag}` : ''}
        {changed && <span className="tiru-cad-popup-original">{`${t('cadEditOriginal')}：${text.original}`}</span>}
      </div>
      <textarea
        ref={area}
        rows={rows}
        value={draft}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter' && !event.shiftKey) {
            event.preventDefault();
            onConfirm(draft);
          } else if (event.key === 'Escape') {
            event.preventDefault();
            onCancel();
          }
        }}
      />
      <div className="tiru-cad-popup-buttons">
        {changed && (
          <button type="button" onClick={() => onConfirm(text.original)}>
            {t('cadEditRestore')}
          </button>
        )}
        <button type="button" onClick={onCancel}>
          {t('cadEditCancel')}
        </button>
        <button type="button" className="tiru-accent" onClick={() => onConfirm(draft)}>
          {t('cadEditOk')}
        </button>
      </div>
    </div>
  );
}
