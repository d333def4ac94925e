import type { MenuLabels } from '../bridge/commands/records';
import type { Lookup } from '../i18n/translate';

// The native menu's labels in the interface language.
export function menuLabels(t: Lookup): MenuLabels {
  return {
    file: t('menuFile'),
    view: t('menuView'),
    edit: t('menuEdit'),
    window: t('menuWindow'),
    help: t('menuHelp'),
    newDoc: t('menuNew'),
    open: t('menuOpen'),
    save: t('menuSave'),
    saveAs: t('menuSaveAs'),
    closeFile: t('menuCloseFile'),
    checkUpdate: t('menuCheckUpdate'),
    toggleEdit: t('menuToggleEdit'),
    toggleSource: t('menuToggleSource'),
  };
}
