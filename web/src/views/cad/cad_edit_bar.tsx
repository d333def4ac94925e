import { useState } from 'react';
import { fillPlaceholder, type Lookup } from '../../i18n/translate';
import { currentValue, type OfferedText } from './cad_edit_rules';
import type { CadEditSession } from './use_cad_edits';

interface CadEditBarProps {
  t: Lookup;
  session: CadEditSession;
  query: string;
  onQuery(query: string): void;
  matches: OfferedText[];
  matchIndex: number;
  onNextMatch(): void;
  onFocusText(text: OfferedText): void;
  onSave(): void;
}

function statusText(t: Lookup, session: CadEditSession): string {
  if (session.error) return session.error;
  if (!session.loaded) return t('cadEditLoading');
  if (session.applying) return t('cadEditApplying');
  return session.texts.length ? t('cadEditHint') : t('cadEditNone');
}

// The bar at the foot while editing: status, search, the list of changes and the actions.
export function CadEditBar({ t, session, query, onQuery, matches, matchIndex, onNextMatch, onFocusText, onSave }: CadEditBarProps) {
  const [listOpen, setListOpen] = useState(false);
  const edited = session.texts.filter((text) => session.edits.has(text.record.h));
  const count = session.edits.size;
  return (
    <div className="tiru-cad-editbar" onPointerDown={(event) => event.stopPropagation()}>
      <span className="tiru-cad-editbar-status" role="status">
        {statusText(t, session)}
      </span>
      <input
        type="search"
        placeholder={t('cadEditSearch')}
        value={query}
        onChange={(event) => onQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') onNextMatch();
        }}
      />
      {query.trim() && <span className="tiru-cad-editbar-count">{matches.length ? `${matchIndex}/${matches.length}` : t('cadEditNoMatch')}</span>}
      <button type="button" aria-expanded={listOpen} onClick={() => setListOpen(!listOpen)}>
        {fillPlaceholder(t('cadEditChanged'), 'n', count)}
        {session.unsaved ? ` · ${t('cadEditUnsaved')}` : ''}
      </button>
      <button type="button" disabled={!count || session.applying} onClick={session.undoAll}>
        {t('cadEditUndoAll')}
      </button>
      <button type="button" disabled={!count || session.applying} onClick={onSave}>
        {t('cadEditSave')}
      </button>
      <button type="button" onClick={session.close}>
        {t('cadEditClose')}
      </button>
      {listOpen && (
        <div className="tiru-cad-panel tiru-cad-changes">
          {edited.length === 0 && <p>{t('cadEditNoChanges')}</p>}
          {edited.map((text) => (
            <div key={text.record.h} className="tiru-cad-change" onClick={() => onFocusText(text)}>
              <s>{text.original}</s> → <span>{currentValue(text, session.edits)}</span>
              <button
                type="button"
                onClick={(event) => {
                  event.stopPropagation();
                  session.confirm(text, text.original);
                }}
              >
                {t('cadEditUndo')}
              </button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
