import { hostTelemetryPlatform, isInternalDevice, sendTelemetryBody } from '../../bridge/commands';
import { appInfo } from '../../bridge/plugins';
import { pageStorage, readText, writeText, type KeyValueStorage } from '../../storage/local_store';
import { StorageKeys } from '../../storage/storage_keys';
import { buildEvent, PLATFORMS, type TelemetryFields, type TelemetryKind } from './telemetry_event';
import { freshSession, heartbeat, HEARTBEAT_MS, parseSession, secondsBetween, type SessionRecord } from './telemetry_session';

export interface TelemetryDeps {
  storage: KeyValueStorage | null;
  platform(): Promise<string>;
  appVersion(): Promise<string>;
  internal(): Promise<boolean>;
  // Posts the event's JSON text natively; rejects with the failure's text.
  post(body: string): Promise<unknown>;
  now(): number;
  hour(): number;
  uuid(): string;
  log(...values: unknown[]): void;
}

export const pageTelemetryDeps = (): TelemetryDeps => ({
  storage: pageStorage(),
  platform: hostTelemetryPlatform,
  appVersion: () => appInfo.version().then((value) => String(value)),
  internal: isInternalDevice,
  post: sendTelemetryBody,
  now: Date.now,
  hour: () => new Date().getHours(),
  uuid: () => crypto.randomUUID(),
  log: console.warn,
});

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

// Statistics are sent only after the user switched them on; any other stored value is off.
export const statisticsOn = (storage: KeyValueStorage | null = pageStorage()): boolean => readText(StorageKeys.telemetryEnabled, storage) === 'on';

export function setStatisticsOn(on: boolean, storage: KeyValueStorage | null = pageStorage()): void {
  writeText(StorageKeys.telemetryEnabled, on ? 'on' : 'off', storage);
}

// The device id, made on first use; none when it cannot be kept.
function deviceId(deps: TelemetryDeps): string | null {
  const stored = readText(StorageKeys.telemetryDevice, deps.storage);
  if (stored !== null && UUID.test(stored)) return stored;
  const made = deps.uuid();
  return writeText(StorageKeys.telemetryDevice, made, deps.storage) ? made : null;
}

// One event, when statistics are on (the native side posts it, so a page outside the program
// sends nothing); finishes when the post finished or failed, never throws.
export async function sendTelemetry(kind: TelemetryKind, fields: TelemetryFields = {}, deps: TelemetryDeps = pageTelemetryDeps()): Promise<void> {
  try {
    if (!statisticsOn(deps.storage)) return;
    const id = deviceId(deps);
    if (id === null) return;
    const platform = await deps.platform().catch(() => null);
    if (platform === null || !PLATFORMS.has(platform)) {
      deps.log('[telemetry] 取不到真实平台，跳过本次统计（不影响使用）');
      return;
    }
    const [appVersion, internal] = await Promise.all([deps.appVersion().catch(() => 'unknown'), deps.internal().catch(() => false)]);
    const event = buildEvent(kind, fields, { deviceId: id, platform, appVersion, hour: deps.hour(), internal: internal === true });
    if ('refused' in event) {
      deps.log(event.refused);
      return;
    }
    // The user may have switched statistics off meanwhile.
    if (!statisticsOn(deps.storage)) return;
    await deps.post(JSON.stringify(event));
  } catch (error) {
    deps.log('[telemetry] 上报失败（不影响使用）:', error);
  }
}

const readSession = (deps: TelemetryDeps): SessionRecord | null => parseSession(readText(StorageKeys.telemetrySession, deps.storage));
const storeSession = (deps: TelemetryDeps, record: SessionRecord) => writeText(StorageKeys.telemetrySession, JSON.stringify(record), deps.storage);

// Sessions whose quit report is on its way, so that the close hook and the unload send it once.
const quitsInFlight = new Set<string>();

// Ends the session once: its length goes out as "quit". The record counts as reported only once
// the send is done, so a run that ends mid-send has its quit sent by the next start.
export async function quitReport(deps: TelemetryDeps = pageTelemetryDeps()): Promise<void> {
  const record = readSession(deps);
  if (!record || record.reported || quitsInFlight.has(record.sessionId)) return;
  quitsInFlight.add(record.sessionId);
  try {
    await sendTelemetry('quit', { durS: secondsBetween(record.startedAt, deps.now()) }, deps);
    const current = readSession(deps);
    if (current?.sessionId === record.sessionId) storeSession(deps, { ...current, reported: true });
  } finally {
    quitsInFlight.delete(record.sessionId);
  }
}

// Starts the session of this run (a run that ended without its quit report gets it first, then
// `started` runs), keeps it alive every 10 seconds and reports it when the page unloads. Answers the stop.
export function startTelemetrySession(deps: TelemetryDeps = pageTelemetryDeps(), started: () => void = () => undefined): () => void {
  const previous = readSession(deps);
  storeSession(deps, freshSession(deps.uuid(), deps.now()));
  const previousQuit = previous && !previous.reported ? sendTelemetry('quit', { durS: secondsBetween(previous.startedAt, previous.lastSeenAt) }, deps) : Promise.resolve();
  void previousQuit.then(started);

  const timer = setInterval(() => {
    const record = readSession(deps) ?? freshSession(deps.uuid(), deps.now());
    const next = heartbeat(record, deps.now(), deps.uuid);
    storeSession(deps, next.record);
    if (next.closedS !== null) void sendTelemetry('quit', { durS: next.closedS }, deps);
  }, HEARTBEAT_MS);
  const onUnload = () => void quitReport(deps);
  globalThis.addEventListener?.('pagehide', onUnload);
  return () => {
    clearInterval(timer);
    globalThis.removeEventListener?.('pagehide', onUnload);
  };
}
