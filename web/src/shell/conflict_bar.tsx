import type { SaveConflict } from '../documents/save';
import type { Lookup } from '../i18n/translate';
import './save_road.css';
import { userOnly } from '../agent/ui_controls';

export interface ConflictBarActions {
  keepLocal(): void;
  loadDisk(): void;
  saveCopy(): void;
  overwrite(): void;
}

// Another program changed the file under unsaved edits: the four ways on.
export function ConflictBar({ conflict, t, actions }: { conflict: SaveConflict; t: Lookup; actions: ConflictBarActions }) {
  return (
    <div className="tiru-save-bar" role="alert" data-tiru-save-conflict="external">
      <span>{t(conflict.keptLocal ? 'saveExternalKept' : 'saveExternalConflict')}</span>
      <span className="tiru-save-bar-buttons">
        <button type="button" onClick={actions.keepLocal}>
          {t('saveExternalKeep')}
        </button>
        <button type="button" {...userOnly} onClick={actions.loadDisk}>
          {t('saveExternalReload')}
        </button>
        <button type="button" onClick={actions.saveCopy}>
          {t('saveExternalCopy')}
        </button>
        <button type="button" {...userOnly} onClick={actions.overwrite}>
          {t('saveExternalOverwrite')}
        </button>
      </span>
    </div>
  );
}
