import { createCrashThrottle } from './crash_throttle';
import { logText } from './debug_log';

// Browser noise that is logged but never reported.
export const IGNORED_ERROR_MESSAGES = [
  'ResizeObserver loop completed with undelivered notifications',
  'ResizeObserver loop limit exceeded',
  'Script error.',
] as const;

export function isIgnoredErrorMessage(message: string): boolean {
  const trimmed = message.trim();
  return IGNORED_ERROR_MESSAGES.some((ignored) => trimmed.startsWith(ignored));
}

interface ErrorEventLike {
  message?: string;
  filename?: string;
  lineno?: number;
}

interface RejectionEventLike {
  reason?: unknown;
}

export interface ErrorCaptureTarget {
  addEventListener(type: 'error', listener: (event: ErrorEventLike) => void): void;
  addEventListener(type: 'unhandledrejection', listener: (event: RejectionEventLike) => void): void;
}

// The part of the bridge's event layer that removes a page listener.
export interface ListenerRemoval {
  unregisterListener(event: string, id: number): void;
}

export interface ErrorCaptureDeps {
  target: ErrorCaptureTarget;
  log: (...values: unknown[]) => void;
  // Sends the crash event of the usage statistics.
  reportCrash: (key: string) => void;
  listenerRemoval?: ListenerRemoval;
}

// Installed once at page start, before anything else can fail.
export function installErrorCapture({ target, log, reportCrash, listenerRemoval }: ErrorCaptureDeps): void {
  const throttle = createCrashThrottle(reportCrash, log);

  target.addEventListener('error', (event) => {
    const message = event.message ?? '';
    const place = `${event.filename ?? ''}:${event.lineno ?? ''}`;
    log('window.error:', message, place);
    if (!isIgnoredErrorMessage(message)) throttle(`${message} @ ${place}`);
  });

  target.addEventListener('unhandledrejection', (event) => {
    const text = reasonText(event.reason);
    const stack = stackOf(event.reason);
    log('unhandledrejection:', stack ? `${text}\n${stack.split('\n').slice(0, 8).join('\n')}` : text);
    if (!isIgnoredErrorMessage(text)) throttle(text);
  });

  if (listenerRemoval) guardListenerRemoval(listenerRemoval, log);
  log('=== app started ===');
}

// A listener removed twice throws; say who did it before the error goes on.
function guardListenerRemoval(layer: ListenerRemoval, log: (...values: unknown[]) => void): void {
  const remove = layer.unregisterListener.bind(layer);
  layer.unregisterListener = (event, id) => {
    try {
      remove(event, id);
    } catch (error) {
      const callers = (new Error().stack ?? '').split('\n').slice(2, 10).join(' | ');
      log('event unlisten twice:', event, id, callers);
      throw error;
    }
  };
}

function reasonText(reason: unknown): string {
  return reason instanceof Error ? reason.message : logText(reason);
}

function stackOf(reason: unknown): string | undefined {
  const stack = (reason as { stack?: unknown } | null | undefined)?.stack;
  return typeof stack === 'string' && stack !== '' ? stack : undefined;
}
