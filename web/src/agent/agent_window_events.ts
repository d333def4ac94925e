// The events between the main window and the agent window, and the checks on what arrives from the other side.
import { isSessionId, type ChatSessionId } from './agent_files';
import { composeFrom, type ChatCompose } from './chat_compose';
import type { SelectionStyles } from './page_context';

export const AgentEvents = {
  hello: 'tiru-agent:hello',
  ctx: 'tiru-agent:ctx',
  annSet: 'tiru-agent:ann-set',
  selectionConsumed: 'tiru-agent:selection-consumed',
  composeTaken: 'tiru-agent:compose-taken',
  shotRequest: 'tiru-agent:shot-request',
  shot: 'tiru-agent:shot',
  dock: 'tiru-agent:dock',
  closed: 'tiru-agent:closed',
} as const;

export const SHOT_TIMEOUT_MS = 20_000;
export const HELLO_EVERY_MS = 500;

export interface AgentCtx {
  currentFile: string | null;
  page: number | null;
  selection: string | null;
  styles: SelectionStyles | null;
  annotations: unknown[];
  sid: ChatSessionId | null;
  // Only in answer to hello; null when nothing is handed over.
  compose?: ChatCompose | null;
}

const textOrNull = (value: unknown) => (typeof value === 'string' ? value : null);

function stylesFrom(value: unknown): SelectionStyles | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const kept = Object.entries(value).filter(([, member]) => typeof member === 'string');
  return Object.fromEntries(kept) as unknown as SelectionStyles;
}

// The context as this page makes it; a session id of another shape is dropped, since it names data files.
export function ctxFrom(payload: unknown): AgentCtx | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const p = payload as Record<string, unknown>;
  const ctx: AgentCtx = {
    currentFile: textOrNull(p.currentFile),
    page: typeof p.page === 'number' && Number.isInteger(p.page) && p.page > 0 ? p.page : null,
    selection: textOrNull(p.selection),
    styles: stylesFrom(p.styles),
    annotations: Array.isArray(p.annotations) ? p.annotations : [],
    sid: isSessionId(p.sid) ? p.sid : null,
  };
  if ('compose' in p) ctx.compose = p.compose === null ? null : composeFrom(p.compose);
  return ctx;
}

export function dockFrom(payload: unknown): { sid: ChatSessionId | null; compose: ChatCompose | null } {
  const p = (typeof payload === 'object' && payload !== null ? payload : {}) as Record<string, unknown>;
  return { sid: isSessionId(p.sid) ? p.sid : null, compose: p.compose ? composeFrom(p.compose) : null };
}

export function newShotId(now = Date.now(), random = Math.random()): string {
  return `${now}-${random.toString(36).slice(2, 8).padEnd(6, '0')}`;
}

// What a shot answer means for the request with `id`: the image, a failure text, or not ours.
export function shotAnswer(payload: unknown, id: string): { dataUri: string } | { error: string } | null {
  if (typeof payload !== 'object' || payload === null) return null;
  const p = payload as Record<string, unknown>;
  if (p.id !== id) return null;
  if (typeof p.dataUri === 'string' && p.dataUri.startsWith('data:image/')) return { dataUri: p.dataUri };
  if (typeof p.error === 'string') return { error: p.error };
  return { error: 'shot-failed' };
}
