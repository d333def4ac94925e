// The save road's front door: drafts, the save pipeline, conflicts and source auto-save
// live in this folder; the rest of the page uses them through these names only.
export { createSaveRoad, type LiveSaveRoad, type SaveRoadDeps } from './save_road_service';
export type { DiskConflict, DocumentSwitch, DraftFlushReason, SaveRoad, TextDraft } from './save_road';
export { pageDraftStorage, type DraftStorage, type TextDraftKind } from './drafts';
export type { SaveConflict, SaveRoadState, SourceAutoSavePhase } from './save_pipeline_context';
export { badgeState, type DraftProtectionPhase, type SavePhase } from './save_state';
export { autoSaveDisabledReason } from './source_auto_save';
export { autoSaveDefault, storeAutoSaveDefault, type AutoSaveOrigin } from './source_auto_save_switch';
export { binaryDraftRecord, isOfficeDraftKind, storeBinaryDraft, type OfficeDraftKind, type ProtectedBinaryDraft } from './office_drafts';
