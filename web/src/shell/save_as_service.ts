// Save as wired to the native commands, the open document and the page's dialogs.
import {
  convertHeic,
  copyFileTo,
  fileToDataUri,
  inspectSaveTarget,
  readFileBytes,
  readHeicPreview,
  saveDialogNative,
  writeBase64File,
  writeBinaryFile,
  writeTextFile,
} from '../bridge/commands';
import { assetUrl } from '../bridge/asset_url';
import { dialog } from '../bridge/plugins';
import { SaveAs } from '../conversion/save_as';
import { saveAsMenu, type SaveAsTarget } from '../conversion/save_as_matrix';
import type { ViewExport } from '../conversion/save_as_producers';
import { DebugLog } from '../debug/debug_log';
import { documentIdentity } from '../documents/document_identity';
import { editModeOn } from '../documents/edit_modes';
import { baseName, extensionOf } from '../documents/paths';
import type { ShellState } from '../documents/shell_state';
import { fillPlaceholder, type Lookup } from '../i18n/translate';
import { inlineLocalImages } from '../markdown/editor/image_references';
import { sendTelemetry } from '../settings/telemetry/telemetry';
import type { ShellServices } from './shell_services';

// The view that exports itself (the CAD view) puts its handle here while it is shown.
export class ViewExportSlot {
  current: ViewExport | null = null;
}

// The save-as menu's entries for what is on screen.
export function saveAsEntries(state: ShellState, t: Lookup): SaveAsTarget[] {
  const { document } = state;
  if (!document && state.editorText === '' && !state.started) return [];
  return saveAsMenu(document ? { kind: document.kind, extension: extensionOf(document.path), fileOpen: true } : { kind: 'markdown', extension: '', fileOpen: false }, t);
}

export function createSaveAs(services: Omit<ShellServices, 'saveAs' | 'viewExport' | 'versions'>, viewExport: ViewExportSlot, t: Lookup): SaveAs {
  const { store, saveRoad, controller, renderedHtml, office, platform } = services;
  const documentIdOf = (path: string) => documentIdentity(path, platform).documentId;
  return new SaveAs({
    t,
    source() {
      const state = store.get();
      const { document } = state;
      if (!document && state.editorText === '' && !state.started) return null;
      services.pendingText.settle();
      return {
        kind: document?.kind ?? 'markdown',
        path: document?.path ?? null,
        extension: document ? extensionOf(document.path) : '',
        editorText: store.get().editorText,
        encoding: document?.encoding ?? 'UTF-8',
        htmlText: () => store.get().htmlSource ?? renderedHtml.current?.getHtml() ?? null,
        officeEditing: editModeOn(state),
        office: office.current,
        view: viewExport.current,
      };
    },
    saveRevision: () => {
      const { documentId, revision } = saveRoad.state.get().save;
      return { documentId, revision };
    },
    documentIdOf,
    saveOpenDocument: () => saveRoad.save(),
    saveMarkdownToPath: (path) => saveRoad.saveMarkdownToPath(path),
    saveHtmlToPath: (path, html) => saveRoad.saveHtmlToPath(path, html),
    writeTextFile,
    writeBinaryFile,
    writeBase64File,
    copyFileTo,
    nativeSaveDialog: saveDialogNative,
    saveDialog: (defaultPath, filters) => dialog.save({ defaultPath, filters }),
    inspectTarget: inspectSaveTarget,
    confirmReplace: (path) => dialog.message(fillPlaceholder(t('saveAsReplaceAsk'), 'name', baseName(path)), { kind: 'warning', buttons: 'ok_cancel' }),
    open: (path) => controller.open(path, { via: 'menu' }),
    message: (text) => saveRoad.state.update({ notice: text }),
    convertReported: (from, to) => void sendTelemetry('convert', { fmt: from, toFmt: to }),
    log: DebugLog,
    readFileBytes: async (path) => new Uint8Array(await readFileBytes(path)),
    convertHeic,
    readHeicPreview: async (path) => new Uint8Array(await readHeicPreview(path, true)),
    async withLocalImages(markdown, form) {
      const path = store.get().document?.path;
      if (!path) return markdown;
      return inlineLocalImages(markdown, path, form === 'data-uri' ? fileToDataUri : async (picture) => assetUrl(picture));
    },
  });
}
