// Request and answer files of the open-request inbox: which requests are valid, how they are keyed, and the
// answer each outcome gets.
import { parseRecord, parseTime } from './agent_files';

export const LEGACY_REQUEST_FILE = 'open-request.json';
export const REQUEST_WINDOW_MS = 120_000;

const REQUEST_ID = /^[A-Za-z0-9_-]{16,80}$/;

export interface OpenRequest {
  // Absent in the older form.
  requestId: string | null;
  path: string;
  at: string;
  atMs: number;
  // "legacy:" + at for the older form, else the requestId.
  key: string;
}

export const isLegacy = (request: OpenRequest) => request.requestId === null;
export const payloadOf = (request: { path: string; at: string }) => `${request.path}\n${request.at}`;
export const resultFileName = (requestId: string) => `open-result-${requestId}.json`;

export function parseOpenRequest(text: string, now: number): OpenRequest | null {
  const record = parseRecord(text);
  if (!record) return null;
  const { path, at } = record;
  if (typeof path !== 'string' || path === '' || typeof at !== 'string' || at === '') return null;
  const legacy = record.version === undefined && record.requestId === undefined;
  if (!legacy && (record.version !== 1 || typeof record.requestId !== 'string' || !REQUEST_ID.test(record.requestId)))
    return null;
  const atMs = parseTime(at);
  if (atMs === null || Math.abs(now - atMs) > REQUEST_WINDOW_MS) return null;
  const requestId = legacy ? null : (record.requestId as string);
  return { requestId, path, at, atMs, key: requestId ?? `legacy:${at}` };
}

export type OpenStatus = 'applied' | 'conflict' | 'failed';

export interface OpenOutcome {
  status: OpenStatus;
  code?: string;
  reason?: string;
  retryable?: boolean;
  documentId?: string;
  fingerprint?: string;
  generation?: number;
}

const DRAFT_KEPT = 'the protected local draft was kept and the disk version was not applied';

export const Outcomes = {
  applied: (revision: Revision): OpenOutcome => ({ status: 'applied', ...revision }),
  dirtyExternalChange: (revision: Revision): OpenOutcome =>
    ({ status: 'conflict', code: 'dirty-external-change', reason: DRAFT_KEPT, retryable: false, ...revision }),
  localDraftActive: (revision: Revision): OpenOutcome =>
    ({ status: 'conflict', code: 'local-draft-active', reason: DRAFT_KEPT, retryable: false, ...revision }),
  // Opening would have to leave edits that no draft protects yet; nothing was opened and nothing lost.
  unprotectedEdits: (): OpenOutcome =>
    failed('unprotected-local-edits', 'the open document has unsaved edits that are not yet protected; nothing was opened', true),
  idCollision: () => failed('id-collision', 'requestId was reused with a different payload', false),
  superseded: () => failed('superseded', 'a newer open request was accepted', true),
  openCancelled: () => failed('open-cancelled', 'the document was closed before opening completed', false),
  openFailed: (message: string) => failed('open-failed', message || 'the file could not be opened', true),
  readFailed: () => failed('read-failed', 'the requested file could not be loaded', true),
  viewerReadyUnsupported: () =>
    failed('viewer-ready-unsupported', 'this viewer cannot yet prove that its rendered output is ready', false),
  renderFailed: (message: string) => failed('render-failed', message || 'the view could not render the file', true),
  sourceChanged: () => failed('source-changed-during-render', 'the source changed before the rendered view became ready', true),
  recheckFailed: () => failed('ready-recheck-failed', 'the ready view could not be matched to source bytes', true),
};

export interface Revision {
  documentId: string;
  fingerprint: string;
  generation: number;
}

function failed(code: string, reason: string, retryable: boolean): OpenOutcome {
  return { status: 'failed', code, reason, retryable };
}

export interface OpenResult {
  version: 1;
  requestId: string;
  path: string;
  requestAt: string;
  status: OpenStatus;
  completedAt: string;
  documentId?: string;
  fingerprint?: string;
  generation?: number;
  code?: string;
  reason?: string;
  retryable?: boolean;
}

// The answer never predates its request, also when the request was dated ahead of this clock.
export function buildOpenResult(request: OpenRequest, outcome: OpenOutcome, now: number): OpenResult {
  const result: OpenResult = {
    version: 1,
    requestId: request.requestId ?? '',
    path: request.path,
    requestAt: request.at,
    status: outcome.status,
    completedAt: new Date(Math.max(now, request.atMs)).toISOString(),
  };
  for (const key of ['documentId', 'fingerprint', 'generation', 'code', 'reason', 'retryable'] as const)
    if (outcome[key] !== undefined) (result as unknown as Record<string, unknown>)[key] = outcome[key];
  return result;
}

export function isValidResult(value: unknown): value is OpenResult {
  if (typeof value !== 'object' || value === null) return false;
  const result = value as Record<string, unknown>;
  if (result.version !== 1 || typeof result.requestId !== 'string' || !REQUEST_ID.test(result.requestId)) return false;
  if (typeof result.path !== 'string' || result.path === '') return false;
  const requestAt = parseTime(result.requestAt);
  const completedAt = parseTime(result.completedAt);
  if (requestAt === null || completedAt === null || completedAt < requestAt) return false;
  if (result.status === 'applied')
    return typeof result.documentId === 'string' && typeof result.fingerprint === 'string' &&
      Number.isInteger(result.generation) && (result.generation as number) >= 1;
  if (result.status === 'conflict' || result.status === 'failed')
    return typeof result.code === 'string' && typeof result.reason === 'string';
  return false;
}

export const resultText = (result: OpenResult) => JSON.stringify(result, null, 2);

// An answer file already there for this very request (same id, path and time).
export function answersRequest(text: string, request: OpenRequest): boolean {
  const record = parseRecord(text);
  return isValidResult(record) && record.requestId === request.requestId && record.path === request.path &&
    record.requestAt === request.at;
}
