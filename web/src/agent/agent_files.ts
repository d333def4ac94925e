// The chat half of the data-folder protocol with the user's own agent: presence, work state, the reconnect
// request and the two transcripts of a session. Pure rules first; the reads and writes take the bridge calls
// as arguments so that tests can hand in their own.

export const PRESENCE_FILE = 'agent.online';
export const BUSY_FILE = 'agent-busy.json';
export const RESTART_FILE = 'agent-restart.json';

export const ONLINE_FOR_MS = 15_000;
export const LOST_AFTER_MS = 8_000;
export const QUIET_AFTER_MS = 45_000;

export type ChatSessionId = string;

export interface ChatMessage {
  role: 'user' | 'agent';
  at: string;
  text: string;
  file?: string | null;
  context?: ChatContext;
  opened?: string;
  error?: string;
}

export interface ChatContext {
  images?: string[];
  selection?: string;
  styles?: Record<string, string>;
  page?: number;
  annotations?: unknown[];
}

export interface AgentPresence {
  online: boolean;
  name: string | null;
  restartedAt: string | null;
}

export type AgentBusyKind = 'idle' | 'working' | 'quiet' | 'lost';

export interface AgentBusyStatus {
  kind: AgentBusyKind;
  elapsedMs?: number;
  phase?: string;
  note?: string;
  quietMs?: number;
}

// An agent's time that does not parse counts as absent.
export function parseTime(value: unknown): number | null {
  if (typeof value !== 'string' || value === '') return null;
  const ms = Date.parse(value);
  return Number.isFinite(ms) ? ms : null;
}

// Empty text, invalid JSON and anything but an object are no record at all.
export function parseRecord(text: string): Record<string, unknown> | null {
  if (text === '') return null;
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

const textOrNull = (value: unknown) => (typeof value === 'string' ? value : null);

export function presenceFrom(text: string, now: number): AgentPresence {
  const record = parseRecord(text);
  const at = parseTime(record?.at);
  return {
    online: at !== null && now - at < ONLINE_FOR_MS,
    name: textOrNull(record?.name),
    restartedAt: textOrNull(record?.restartedAt),
  };
}

export function busyStatusFrom(text: string, now: number, session: ChatSessionId | null = null): AgentBusyStatus {
  const record = parseRecord(text);
  if (!record) return { kind: 'idle' };
  if (session !== null && record.session !== session) return { kind: 'idle' };
  const at = parseTime(record.at);
  if (at === null) return { kind: 'idle' };
  const since = parseTime(record.since);
  const elapsedMs = since === null ? 0 : Math.max(0, now - since);
  const note = typeof record.note === 'string' && record.note.trim() !== '' ? record.note.trim() : undefined;
  const phase = typeof record.phase === 'string' ? record.phase : '';
  const busy = { elapsedMs, phase, ...(note === undefined ? {} : { note }) };
  if (now - at > LOST_AFTER_MS) return { kind: 'lost', ...busy };
  const lastOutput = parseTime(record.lastOutput);
  if (lastOutput !== null && now - lastOutput > QUIET_AFTER_MS) return { kind: 'quiet', ...busy, quietMs: now - lastOutput };
  return { kind: 'working', ...busy };
}

export const isBusy = (status: AgentBusyStatus) => status.kind === 'working' || status.kind === 'quiet';

// Local date and time, a hyphen and up to four random base-36 digits: "20261217-104500-k3x9".
export function newSessionId(now: Date = new Date(), random: number = Math.random()): ChatSessionId {
  const two = (n: number) => String(n).padStart(2, '0');
  const date = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  const time = `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}`;
  return `${date}-${time}-${random.toString(36).slice(2, 6)}`;
}

const SESSION_ID = /^\d{8}-\d{6}-[0-9a-z]{0,4}$/;

// A session id that came from elsewhere (the other window) names files in the data folder only when it has
// the shape this page makes.
export function isSessionId(value: unknown): value is ChatSessionId {
  return typeof value === 'string' && SESSION_ID.test(value);
}

export const userTranscriptName = (sid: ChatSessionId) => `chat-user-${sid}.jsonl`;
export const agentTranscriptName = (sid: ChatSessionId) => `chat-agent-${sid}.jsonl`;

// Each line one message; empty lines, lines that do not parse and values that are not objects are skipped.
export function parseTranscript(text: string): ChatMessage[] {
  const messages: ChatMessage[] = [];
  for (const line of text.split('\n')) {
    const record = line.trim() === '' ? null : parseRecord(line);
    if (record) messages.push(record as unknown as ChatMessage);
  }
  return messages;
}

const atOf = (message: ChatMessage) => (typeof message.at === 'string' ? message.at : '');

// User lines, then agent lines, sorted stably by `at` as plain text: equal times keep the user's first.
export function mergeTranscripts(userText: string, agentText: string): ChatMessage[] {
  const all = [...parseTranscript(userText), ...parseTranscript(agentText)];
  return all
    .map((message, index) => ({ message, index }))
    .sort((a, b) => (atOf(a.message) < atOf(b.message) ? -1 : atOf(a.message) > atOf(b.message) ? 1 : a.index - b.index))
    .map(({ message }) => message);
}

export function sameMessages(a: readonly ChatMessage[], b: readonly ChatMessage[]): boolean {
  return a.length === b.length && a.every((message, i) => JSON.stringify(message) === JSON.stringify(b[i]));
}

// Whole seconds, never negative: "59s", "1m 05s".
export function formatElapsed(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  if (seconds < 60) return `${seconds}s`;
  return `${Math.floor(seconds / 60)}m ${String(seconds % 60).padStart(2, '0')}s`;
}

export interface DataFolderAccess {
  read(name: string): Promise<string>;
  write(name: string, content: string): Promise<unknown>;
}

// Any read failure counts as the empty text.
export async function readDataFile(read: DataFolderAccess['read'], name: string): Promise<string> {
  try {
    const text = await read(name);
    return typeof text === 'string' ? text : '';
  } catch {
    return '';
  }
}

export async function readPresence(access: DataFolderAccess, now = Date.now()): Promise<AgentPresence> {
  return presenceFrom(await readDataFile(access.read, PRESENCE_FILE), now);
}

export async function readBusyStatus(access: DataFolderAccess, session: ChatSessionId | null, now = Date.now()) {
  return busyStatusFrom(await readDataFile(access.read, BUSY_FILE), now, session);
}

export async function readTranscript(access: DataFolderAccess, sid: ChatSessionId): Promise<ChatMessage[]> {
  const [user, agent] = await Promise.all([
    readDataFile(access.read, userTranscriptName(sid)),
    readDataFile(access.read, agentTranscriptName(sid)),
  ]);
  return mergeTranscripts(user, agent);
}

// The transcript is read, extended by one line and written whole. When it cannot be read nothing is written:
// writing the new line alone would replace the conversation.
export async function appendUserMessage(access: DataFolderAccess, sid: ChatSessionId, message: ChatMessage): Promise<boolean> {
  const name = userTranscriptName(sid);
  try {
    const before = await access.read(name);
    if (typeof before !== 'string') throw new Error('transcript unreadable');
    const separator = before === '' || before.endsWith('\n') ? '' : '\n';
    await access.write(name, `${before}${separator}${JSON.stringify(message)}\n`);
    return true;
  } catch (error) {
    console.warn('[agentChat] 写入失败', error);
    return false;
  }
}

export async function requestReconnect(access: DataFolderAccess, now: Date = new Date()): Promise<boolean> {
  try {
    await access.write(RESTART_FILE, JSON.stringify({ at: now.toISOString() }));
    return true;
  } catch (error) {
    console.warn('[agentChat] 写重连请求失败', error);
    return false;
  }
}
