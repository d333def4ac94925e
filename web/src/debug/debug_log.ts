import { getTransport } from '../bridge/transport';

export const DEBUG_LOG_LINES = 500;
export const DEBUG_LOG_WRITE_DELAY_MS = 300;

export interface DebugLogDeps {
  // Replaces the log file with the whole text; a rejection is ignored.
  write(content: string): Promise<unknown>;
  now(): Date;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(timer: unknown): void;
}

export interface DebugLogger {
  (...values: unknown[]): void;
  lines(): readonly string[];
}

// One value as log text: texts as they are, other values as JSON, else their plain conversion.
export function logText(value: unknown): string {
  if (typeof value === 'string') return value;
  try {
    const json = JSON.stringify(value);
    if (json !== undefined) return json;
  } catch {
    // Falls through to the plain conversion.
  }
  try {
    return String(value);
  } catch {
    return Object.prototype.toString.call(value);
  }
}

// Keeps the last lines in memory and writes them all once a burst of calls has been quiet.
export function createDebugLog(deps: DebugLogDeps): DebugLogger {
  const lines: string[] = [];
  let timer: unknown = null;

  const flush = () => {
    timer = null;
    try {
      deps.write(lines.join('\n') + '\n').catch(() => undefined);
    } catch {
      // No bridge yet: the lines stay and the next call writes them.
    }
  };

  const log = ((...values: unknown[]) => {
    try {
      lines.push(`[${deps.now().toISOString()}] ${values.map(logText).join(' ')}`);
      if (lines.length > DEBUG_LOG_LINES) lines.splice(0, lines.length - DEBUG_LOG_LINES);
      if (timer !== null) deps.clearTimer(timer);
      timer = deps.setTimer(flush, DEBUG_LOG_WRITE_DELAY_MS);
    } catch {
      // Logging never fails its caller.
    }
  }) as DebugLogger;
  log.lines = () => lines;
  return log;
}

// The page's log: every area writes through it.
export const DebugLog: DebugLogger = createDebugLog({
  write: (content) => getTransport().invoke('write_debug_log', { content }),
  now: () => new Date(),
  setTimer: (run, ms) => setTimeout(run, ms),
  clearTimer: (timer) => clearTimeout(timer as ReturnType<typeof setTimeout>),
});
