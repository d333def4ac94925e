import { translate } from '../../src/i18n/translate';
import { installFakeBridge, type FakeBridge } from '../../src/bridge/fake/fake_bridge';
import type { DocumentContext, DocumentFiles } from '../../src/documents/document_context';
import { DocumentController } from '../../src/documents/document_controller';
import { nativeDocumentFiles } from '../../src/documents/native_document_files';
import { DocumentStore } from '../../src/documents/document_store';
import type { DiskConflict, SaveRoad } from '../../src/documents/save';
import { initialShellState, type ShellState } from '../../src/documents/shell_state';
import { ViewStateMemory } from '../../src/documents/view_state';
import { RenderedHtmlSlot } from '../../src/documents/rendered_html';
import { recordOpened, type RecentEntry } from '../../src/shell/recent_list';

export interface DocumentTestSetup {
  bridge: FakeBridge;
  store: DocumentStore;
  controller: DocumentController;
  conflicts: DiskConflict[];
  recent: RecentEntry[];
  state(): ShellState;
  write(path: string, content: string | Uint8Array): void;
  makeDir(path: string): void;
}

// The document operations over the in-memory native side, with a recent list in memory.
// A save road that protects and saves nothing: edits are only counted, and a file changed
// under edits is left alone so the edits stay.
function countingSaveRoad(store: DocumentStore): SaveRoad {
  let revision = 0;
  let untitled = 0;
  store.onEvent((event) => {
    if (event.type === 'edited' || event.type === 'edit-signalled' || event.type === 'html-source-edited' || event.type === 'view-changed') revision += 1;
  });
  return {
    flushDraft: async () => false,
    isProtected: () => false,
    editRevision: () => revision,
    untitledDocumentId: () => `new:${untitled}`,
    loadTextDraft: async () => null,
    loadOfficeDraft: async () => null,
    deleteTextDraft: async () => undefined,
    documentSwitched(change) {
      revision = 0;
      if (change.to === 'untitled') untitled += 1;
    },
    save: async () => false,
    saveMarkdownToPath: async () => false,
    saveHtmlToPath: async () => false,
    raiseConflict: () => undefined,
    fileMoved: async () => undefined,
  };
}

export function setUpDocuments(
  options: { files?: Partial<DocumentFiles>; saveRoad?: Partial<SaveRoad>; recent?: RecentEntry[]; state?: Partial<ShellState> } = {},
): DocumentTestSetup {
  const bridge = installFakeBridge();
  bridge.core.fs.makeDirs('/docs');
  const store = new DocumentStore({ ...initialShellState(), ...options.state });
  const conflicts: DiskConflict[] = [];
  const setup: DocumentTestSetup = {
    bridge,
    store,
    controller: undefined as unknown as DocumentController,
    conflicts,
    recent: options.recent ?? [],
    state: () => store.get(),
    write(path, content) {
      bridge.core.fs.writeFile(path, typeof content === 'string' ? new TextEncoder().encode(content) : content);
    },
    makeDir: (path) => bridge.core.fs.makeDirs(path),
  };
  const ctx: DocumentContext = {
    store,
    saveRoad: { ...countingSaveRoad(store), raiseConflict: (conflict) => void conflicts.push(conflict), ...options.saveRoad },
    files: { ...nativeDocumentFiles, ...options.files },
    recent: {
      paths: () => setup.recent.map((entry) => entry.path),
      recordOpened: (path) => void (setup.recent = recordOpened(setup.recent, path, 'linux')),
    },
    viewState: new ViewStateMemory(),
    renderedHtml: new RenderedHtmlSlot(),
    platform: 'linux',
    host: { userAgent: 'X11; Linux x86_64', platform: 'Linux x86_64', maxTouchPoints: 0 },
    log: () => undefined,
    t: translate('en'),
  };
  setup.controller = new DocumentController(ctx, { openSidebar: () => undefined });
  return setup;
}

export function deferred(): { promise: Promise<void>; resolve(): void } {
  let resolve!: () => void;
  const promise = new Promise<void>((done) => (resolve = done));
  return { promise, resolve };
}
