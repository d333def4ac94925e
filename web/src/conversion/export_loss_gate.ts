// The confirmation before a lossy conversion: one confirmation covers one request
// (document id, revision and target), so any edit or another target asks again.
import type { ExportLossCode } from './export_loss_check';

export interface PendingLossDialog {
  requestKey: string;
  extension: string;
  presetPath: string | null;
  losses: ExportLossCode[];
}

export interface ExportLossGateState {
  confirmedKey: string | null;
  dialog: PendingLossDialog | null;
}

export const initialExportLossGate: ExportLossGateState = { confirmedKey: null, dialog: null };

export const exportRequestKey = (documentId: string, revision: number, extension: string) => `${documentId}:${revision}:${extension}`;

export type ExportLossGateEvent =
  | { type: 'requested'; request: PendingLossDialog }
  | { type: 'continued' }
  | { type: 'cancelled' }
  // Another document opened, the document closed or a new document started.
  | { type: 'documentLeft' };

export function exportLossGate(state: ExportLossGateState, event: ExportLossGateEvent): ExportLossGateState {
  switch (event.type) {
    case 'requested':
      if (event.request.losses.length > 0 && event.request.requestKey !== state.confirmedKey) return { ...state, dialog: event.request };
      return { confirmedKey: null, dialog: null };
    case 'continued':
      return state.dialog ? { confirmedKey: state.dialog.requestKey, dialog: null } : state;
    case 'cancelled':
    case 'documentLeft':
      return { ...state, dialog: null };
  }
}

// Whether a request just passed to the gate may go on to write.
export const mayProceed = (after: ExportLossGateState) => after.dialog === null;
