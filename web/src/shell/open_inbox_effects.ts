import { useEffect } from 'react';
import { listOpenRequestFiles, readAppData, readTextFile, removeOpenRequestFile, writeOpenResultFile } from '../bridge/commands';
import { pathFingerprint, statFingerprint, textFingerprint } from '../bridge/fingerprints';
import { INBOX_POLL_MS, OpenInbox, type InboxDocument } from '../agent/open_inbox';
import { documentIdentity } from '../documents/document_identity';
import { draftableState, hasUnsavedChanges } from '../documents/draftable_state';
import { nativeDocumentFiles } from '../documents/native_document_files';
import { readDocumentText } from '../documents/text_reader';
import { initialLanguage } from '../i18n/language';
import { translate } from '../i18n/translate';
import type { ShellServices } from './shell_services';

// Kinds whose views prove that their rendered output is ready.
const REPORTS_READY = new Set([
  'html', 'pdf', 'docx', 'pptx', 'sheet', 'image', 'video', 'audio', 'epub', 'text', 'react', 'markdown', 'cad', 'skp',
  'rhino', 'blend', 'model3d', 'heic', 'raw', 'cdr',
]);

// The fingerprint of the file's bytes now, by the rule the opening used for its kind.
async function sourceFingerprint(services: ShellServices, document: InboxDocument): Promise<string> {
  const files = nativeDocumentFiles;
  switch (document.kind) {
    case 'markdown':
    case 'text':
    case 'react':
      return textFingerprint((await readDocumentText(document.path, files, translate(initialLanguage()))).text);
    case 'html':
      return textFingerprint(await readTextFile(document.path));
    case 'pdf':
      return services.platform === 'linux' ? files.binarySourceFingerprint(document.path) : files.pdfSourceFingerprint(document.path);
    case 'pptx':
    case 'docx':
    case 'sheet':
    case 'image':
      return files.binarySourceFingerprint(document.path);
  }
  if (!document.revision.fingerprint.startsWith('stat:')) return document.revision.fingerprint;
  const [meta] = await files.statFiles([document.path]);
  return meta ? statFingerprint(meta.size, meta.mtime) : pathFingerprint(documentIdentity(document.path, services.platform).documentId);
}

// The main window answers the open requests that tools and agents drop into the data folder.
export function useOpenInbox(services: ShellServices): void {
  useEffect(() => {
    const { store, controller, saveRoad } = services;
    const inbox = new OpenInbox({
      listRequests: listOpenRequestFiles,
      removeRequest: removeOpenRequestFile,
      readData: readAppData,
      writeResult: writeOpenResultFile,
      async editsAtRisk() {
        if (!controller.draftable()) return false;
        await saveRoad.flushDraft('switch-document');
        const draftable = controller.draftable();
        return draftable !== null && !saveRoad.isProtected(draftable);
      },
      async open(path, requestId) {
        await controller.open(path, { via: 'cli', forceReload: true, ...(requestId ? { requestId } : {}) });
        const state = store.get();
        return state.message !== null && state.document?.revision.requestId !== requestId ? state.message : null;
      },
      document() {
        const state = store.get();
        const document = state.document;
        if (!document) return null;
        const draftable = draftableState(state, saveRoad.untitledDocumentId(), saveRoad.editRevision());
        return {
          path: document.path,
          kind: document.kind,
          revision: { ...document.revision },
          unsaved: hasUnsavedChanges(state, draftable),
          externalChange: saveRoad.state.get().conflict?.path === document.path,
        };
      },
      documentIdOf: (path) => documentIdentity(path, services.platform).documentId,
      reportsReady: (kind) => REPORTS_READY.has(kind),
      sourceFingerprint: (document) => sourceFingerprint(services, document),
      now: () => Date.now(),
    });
    const stopReady = services.readiness.subscribe({
      ready: (path, generation) => void inbox.viewReady(path, generation),
      failed: (path, message) => inbox.viewReadyError(path, message),
    });
    // Closing the document or starting a new one before the view was ready cancels the pending request.
    let shown = store.get().document?.path ?? null;
    const stopStore = store.subscribe(() => {
      const now = store.get().document?.path ?? null;
      if (shown !== null && now === null) inbox.documentLeft();
      shown = now;
    });
    void inbox.poll();
    const timer = setInterval(() => void inbox.poll(), INBOX_POLL_MS);
    return () => {
      clearInterval(timer);
      stopReady();
      stopStore();
    };
  }, [services]);
}
