// Every key the page keeps in the web view's storage, in one place.

export const StorageKeys = {
  language: 'velt.lang',
  theme: 'velt:theme',
  skin: 'velt:skin',
  skinAccent: 'velt:skin-accent',
  skinAccentCustom: 'velt:skin-accent-custom',
  skinPrevious: 'velt:skin-prev',
  customSkins: 'velt:custom-skins',
  telemetryEnabled: 'velt:telemetry-enabled',
  telemetryDevice: 'velt:telemetry-device',
  telemetrySession: 'velt:telemetry-session',
  recent: 'velt.recent',
  folders: 'velt.folders',
  folderSort: 'velt.folderSort',
  pinned: 'velt.pinned',
  lastSplash: 'velt.lastSplash',
  epubTocOpen: 'velt.epubTocOpen',
  readingPositions: 'tiru.readingPos',
  editorPositions: 'tiru.editor-positions',
  agentPanelPosition: 'tiru.agentPanelPos',
  agentPanelSize: 'tiru.agentPanelSize',
  componentPreviewCdn: 'tiru.componentPreviewCdn',
  defaultOpenIntro: 'tiru:default-open-intro:v1',
  defaultOpenDrags: 'tiru:default-open-drags:v1',
  defaultOpenNever: 'tiru:default-open-never:v1',
  untitledDraftIndex: 'tiru.untitled-drafts.index.v3',
  legacyNewDocumentDraft: 'tiru.new-document-draft.v1',
  legacyNewDocumentDraftMeta: 'tiru.new-document-draft-meta.v2',
  legacyNewDocumentDraftRecord: 'tiru.new-document-draft-record.v2',
  legacyNewDocumentDraftState: 'tiru.new-document-draft-state.v1',
} as const;

export type StorageKey = (typeof StorageKeys)[keyof typeof StorageKeys];

// Keys made of a prefix and a value of their own.
const prefixes = {
  protectedTextDraft: 'tiru.protected-document-draft.v2:',
  fileDocumentDraft: 'tiru.file-document-draft.v1:',
  untitledDraft: 'tiru.untitled-draft.v3:',
  sourceAutoSave: 'tiru.source-autosave.v1:',
  sourceAutoSaveDefault: 'tiru.source-autosave-global.v1:',
} as const;

export function protectedTextDraftKey(identity: string): string {
  return prefixes.protectedTextDraft + encodeURIComponent(identity);
}

export function fileDocumentDraftKey(nfcPath: string): string {
  return prefixes.fileDocumentDraft + encodeURIComponent(nfcPath);
}

export function untitledDraftKey(id: string): string {
  return prefixes.untitledDraft + id;
}

export function sourceAutoSaveKey(nfcPath: string): string {
  return prefixes.sourceAutoSave + encodeURIComponent(nfcPath);
}

// The default switch for files first saved from a new document here, or for all others.
export function sourceAutoSaveDefaultKey(origin: 'tiru-created' | 'external'): string {
  return prefixes.sourceAutoSaveDefault + origin;
}

// The drafts' database: one object store with out-of-line keys.
export const DraftDatabase = {
  name: 'tiru-drafts',
  version: 1,
  store: 'drafts',
} as const;

export const DraftDatabaseKeys = {
  protectedText: (identity: string) => `protected:${identity}`,
  fileDocument: (nfcPath: string) => `file:${nfcPath}`,
  protectedBinary: (kind: string, nfcPath: string) => `protected-binary:${kind}:${nfcPath}`,
  untitled: (id: string) => `untitled:${id}`,
  legacyNewDocument: 'new-document',
} as const;
