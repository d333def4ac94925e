// The open-request inbox: picks the newest valid request on each poll, opens its file, waits until the view
// shows exactly that revision, and publishes one answer per request.
import { readDataFile } from './agent_files';
import {
  answersRequest, buildOpenResult, isLegacy, isValidResult, LEGACY_REQUEST_FILE, Outcomes, parseOpenRequest,
  payloadOf, resultFileName, resultText, type OpenOutcome, type OpenRequest, type Revision,
} from './open_requests';
import { errorText } from '../bridge/command_error';

export const INBOX_POLL_MS = 500;

export interface InboxRevision extends Revision {
  requestId: string;
}

// What the inbox sees of the main window's document after an opening.
export interface InboxDocument {
  path: string;
  kind: string;
  revision: InboxRevision;
  unsaved: boolean;
  // A change on disk waits in the conflict bar.
  externalChange: boolean;
}

export interface InboxPorts {
  listRequests(): Promise<{ name: string; content: string }[]>;
  removeRequest(name: string): Promise<unknown>;
  readData(name: string): Promise<string>;
  writeResult(name: string, content: string): Promise<unknown>;
  // Edits in hand that no draft protects yet would be left behind by opening `path`.
  editsAtRisk(path: string): Promise<boolean>;
  // Opens with the route "cli" and a forced reload; answers the failure text when the opening failed.
  open(path: string, requestId: string | null): Promise<string | null>;
  document(): InboxDocument | null;
  documentIdOf(path: string): string;
  reportsReady(kind: string): boolean;
  // The source fingerprint by the rule the opening used for this kind.
  sourceFingerprint(document: InboxDocument): Promise<string>;
  now(): number;
}

type LedgerState = 'inflight' | 'settling' | 'terminal';

interface Collected {
  request: OpenRequest;
  file: string | null;
}

export class OpenInbox {
  private readonly ledger = new Map<string, { payload: string; state: LedgerState }>();
  private readonly files = new Map<string, Set<string>>();
  private pending: OpenRequest | null = null;
  private latestOpenId: string | null = null;
  private lastLegacyKey: string | null = null;
  private writes: Promise<void> = Promise.resolve();
  private polling = false;

  constructor(private readonly ports: InboxPorts) {}

  async poll(): Promise<void> {
    if (this.polling) return;
    this.polling = true;
    try {
      await this.pollOnce();
    } finally {
      this.polling = false;
    }
  }

  // The view reports that it shows `path` at `generation`.
  async viewReady(path: string, generation: number): Promise<void> {
    const request = this.pending;
    const document = this.ports.document();
    if (!request || !this.isCurrent(request) || !document || document.path !== path) return;
    if (document.revision.requestId !== request.requestId || document.revision.generation !== generation) return;
    let outcome: OpenOutcome;
    try {
      const fingerprint = await this.ports.sourceFingerprint(document);
      outcome = fingerprint === document.revision.fingerprint ? Outcomes.applied(revisionOf(document)) : Outcomes.sourceChanged();
    } catch {
      outcome = Outcomes.recheckFailed();
    }
    if (this.isCurrent(request)) this.answer(request, outcome);
  }

  viewReadyError(path: string, message: string): void {
    const request = this.pending;
    if (request && this.isCurrent(request) && this.ports.document()?.path === path)
      this.answer(request, Outcomes.renderFailed(message));
  }

  // The user closed the document or began a new one.
  documentLeft(): void {
    if (this.pending) this.answer(this.pending, Outcomes.openCancelled());
  }

  // Resolves once every queued answer is written (for tests and for the window's close).
  settled(): Promise<void> {
    return this.writes;
  }

  private isCurrent(request: OpenRequest): boolean {
    return this.pending === request && this.latestOpenId === request.requestId;
  }

  private async pollOnce(): Promise<void> {
    const now = this.ports.now();
    const listed = await this.ports.listRequests().catch(() => []);
    const legacyText = await readDataFile(this.ports.readData, LEGACY_REQUEST_FILE);
    const collected: Collected[] = [];
    for (const file of Array.isArray(listed) ? listed : []) {
      const request = parseOpenRequest(file.content, now);
      if (!request || isLegacy(request)) void this.ports.removeRequest(file.name).catch(() => undefined);
      else collected.push({ request, file: file.name });
    }
    const single = parseOpenRequest(legacyText, now);
    if (single && single.key !== this.lastLegacyKey) {
      this.lastLegacyKey = single.key;
      collected.push({ request: single, file: null });
    }

    const competitors: OpenRequest[] = [];
    for (const group of groupByKey(collected)) {
      const competitor = await this.settleGroup(group);
      if (competitor) competitors.push(competitor);
    }
    if (competitors.length === 0) return;
    competitors.sort((a, b) => a.atMs - b.atMs || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
    const chosen = [...competitors].reverse().find((request) => !isLegacy(request)) ?? competitors[competitors.length - 1]!;
    if (isLegacy(chosen)) {
      void this.ports.open(chosen.path, null);
      return;
    }
    this.latestOpenId = chosen.requestId;
    for (const request of competitors) {
      if (isLegacy(request)) continue;
      this.ledger.set(request.key, { payload: payloadOf(request), state: 'inflight' });
      if (request !== chosen) this.answer(request, Outcomes.superseded());
    }
    if (this.pending && this.pending.requestId !== chosen.requestId) this.answer(this.pending, Outcomes.superseded());
    this.pending = chosen;
    void this.openFor(chosen);
  }

  // Answers what a group needs without opening anything; answers the group's competitor, if any.
  private async settleGroup(group: Collected[]): Promise<OpenRequest | null> {
    const payloads = new Set(group.map(({ request }) => payloadOf(request)));
    const candidate = group.reduce((latest, item) => (item.request.atMs > latest.request.atMs ? item : latest)).request;
    if (isLegacy(candidate)) return candidate;
    const files = this.files.get(candidate.key) ?? new Set<string>();
    for (const { file } of group) if (file !== null) files.add(file);
    this.files.set(candidate.key, files);

    const known = this.ledger.get(candidate.key);
    if (known) {
      if (!payloads.has(known.payload) || payloads.size > 1) this.answer(candidate, Outcomes.idCollision());
      // The same request dropped again after its answer: it is not opened twice.
      else if (known.state === 'terminal') this.removeFiles(candidate.key);
      return null;
    }
    const existing = await readDataFile(this.ports.readData, resultFileName(candidate.key));
    if (existing !== '' && answersRequest(existing, candidate)) {
      this.ledger.set(candidate.key, { payload: payloadOf(candidate), state: 'terminal' });
      this.removeFiles(candidate.key);
      return null;
    }
    if (payloads.size > 1) {
      this.ledger.set(candidate.key, { payload: payloadOf(candidate), state: 'inflight' });
      this.answer(candidate, Outcomes.idCollision());
      return null;
    }
    return candidate;
  }

  private async openFor(request: OpenRequest): Promise<void> {
    if (await this.ports.editsAtRisk(request.path)) {
      if (this.isCurrent(request)) this.answer(request, Outcomes.unprotectedEdits());
      return;
    }
    let failure: string | null;
    try {
      failure = await this.ports.open(request.path, request.requestId);
    } catch (error) {
      failure = errorText(error);
    }
    if (!this.isCurrent(request)) return;
    if (failure !== null) return this.answer(request, Outcomes.openFailed(failure));
    const document = this.ports.document();
    if (document && document.unsaved && document.revision.documentId === this.ports.documentIdOf(request.path)) {
      const revision = revisionOf(document);
      return this.answer(request, document.externalChange ? Outcomes.dirtyExternalChange(revision) : Outcomes.localDraftActive(revision));
    }
    if (!document || document.revision.requestId !== request.requestId) return this.answer(request, Outcomes.readFailed());
    if (!this.ports.reportsReady(document.kind)) return this.answer(request, Outcomes.viewerReadyUnsupported());
    // Otherwise the view's readiness report finishes the request.
  }

  private answer(request: OpenRequest, outcome: OpenOutcome): void {
    const id = request.requestId;
    if (id === null) return;
    const known = this.ledger.get(id);
    if (known && known.state !== 'inflight') return;
    this.ledger.set(id, { payload: known?.payload ?? payloadOf(request), state: 'settling' });
    const result = buildOpenResult(request, outcome, this.ports.now());
    if (!isValidResult(result)) return;
    this.writes = this.writes.then(async () => {
      try {
        await this.ports.writeResult(resultFileName(id), resultText(result));
      } catch {
        this.ledger.delete(id);  // a later poll answers it again
        return;
      }
      this.removeFiles(id);
      if (this.pending?.requestId === id) this.pending = null;
      this.ledger.set(id, { payload: this.ledger.get(id)?.payload ?? payloadOf(request), state: 'terminal' });
    });
  }

  private removeFiles(id: string): void {
    for (const name of this.files.get(id) ?? []) void this.ports.removeRequest(name).catch(() => undefined);
    this.files.delete(id);
  }
}

function revisionOf(document: InboxDocument): Revision {
  const { documentId, fingerprint, generation } = document.revision;
  return { documentId, fingerprint, generation };
}

function groupByKey(collected: Collected[]): Collected[][] {
  const groups = new Map<string, Collected[]>();
  for (const item of collected) groups.set(item.request.key, [...(groups.get(item.request.key) ?? []), item]);
  return [...groups.values()];
}
