import type { DocumentIdentity } from './document_identity';

// One revision of one document: a new revision means a fresh mount of its view.
export interface DocumentRevision {
  documentId: string;
  fingerprint: string;
  generation: number;
  requestId: string;
}

export type SessionDecision =
  | { outcome: 'unchanged'; revision: DocumentRevision }
  | { outcome: 'apply'; revision: DocumentRevision };

export interface SessionRequest {
  identity: DocumentIdentity;
  current: DocumentRevision | null;
  fingerprint: string;
  requestId: string;
  force: boolean;
}

export function decideSession({ identity, current, fingerprint, requestId, force }: SessionRequest): SessionDecision {
  const sameDocument = current !== null && current.documentId === identity.documentId;
  if (sameDocument && current.fingerprint === fingerprint && !force) return { outcome: 'unchanged', revision: current };
  return {
    outcome: 'apply',
    revision: {
      documentId: identity.documentId,
      fingerprint,
      generation: sameDocument ? current.generation + 1 : 1,
      requestId,
    },
  };
}

// Asset addresses carry the generation so the web view never serves an older cached copy.
export function withRevisionQuery(url: string, generation: number): string {
  if (!Number.isFinite(generation) || generation <= 0) return url;
  return `${url}${url.includes('?') ? '&' : '?'}tiru-revision=${Math.trunc(generation)}`;
}
