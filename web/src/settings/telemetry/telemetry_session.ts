// The session record kept across runs, and when a segment of use ends.

export interface SessionRecord {
  sessionId: string;
  startedAt: number;
  lastSeenAt: number;
  reported: boolean;
}

// Longer without a heartbeat than this, and the time before counts as a closed segment.
export const SEGMENT_GAP_MS = 300_000;
export const HEARTBEAT_MS = 10_000;

// A stored record, or null when it is missing a field or has one of the wrong type.
export function parseSession(text: string | null): SessionRecord | null {
  if (text === null || text.length > 4_096) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const { sessionId, startedAt, lastSeenAt, reported = false } = value as Record<string, unknown>;
  if (typeof sessionId !== 'string' || !Number.isFinite(startedAt) || !Number.isFinite(lastSeenAt) || typeof reported !== 'boolean') return null;
  return { sessionId, startedAt: startedAt as number, lastSeenAt: lastSeenAt as number, reported };
}

export const secondsBetween = (from: number, to: number): number => Math.max(0, Math.round((to - from) / 1000));

export const freshSession = (sessionId: string, now: number): SessionRecord => ({ sessionId, startedAt: now, lastSeenAt: now, reported: false });

// A heartbeat: the record goes on, or the segment before a long gap is closed (its length
// is to be reported) and a new one starts.
export function heartbeat(record: SessionRecord, now: number, newId: () => string): { record: SessionRecord; closedS: number | null } {
  if (now - record.lastSeenAt > SEGMENT_GAP_MS) return { record: freshSession(newId(), now), closedS: secondsBetween(record.startedAt, record.lastSeenAt) };
  return { record: { ...record, lastSeenAt: now }, closedS: null };
}
