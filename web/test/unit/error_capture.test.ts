import { describe, expect, test } from 'vitest';
import { installErrorCapture, type ErrorCaptureTarget, type ListenerRemoval } from '../../src/debug/error_capture';

function capture(listenerRemoval?: ListenerRemoval) {
  const listeners = new Map<string, (event: never) => void>();
  const target = { addEventListener: (type: string, listener: (event: never) => void) => listeners.set(type, listener) };
  const lines: string[] = [];
  const reports: string[] = [];
  installErrorCapture({
    target: target as unknown as ErrorCaptureTarget,
    log: (...values) => lines.push(values.map(String).join(' ')),
    reportCrash: (key) => reports.push(key),
    listenerRemoval,
  });
  const fire = (type: string, event: object) => listeners.get(type)!(event as never);
  return { lines, reports, fire };
}

describe('error capture', () => {
  test('starts with its banner', () => {
    expect(capture().lines).toEqual(['=== app started ===']);
  });

  test('the same error five times is reported three times and muted once', () => {
    const { lines, reports, fire } = capture();
    for (let i = 0; i < 5; i++) fire('error', { message: 'boom', filename: 'app.js', lineno: 7 });
    expect(reports).toEqual(Array(3).fill('boom @ app.js:7'));
    expect(lines.filter((line) => line === 'window.error: boom app.js:7')).toHaveLength(5);
    expect(lines.filter((line) => line.startsWith('crash report muted after'))).toEqual([
      'crash report muted after 3 repeats: boom @ app.js:7',
    ]);
  });

  test('browser noise is logged but never reported', () => {
    const { lines, reports, fire } = capture();
    fire('error', { message: 'ResizeObserver loop limit exceeded' });
    fire('unhandledrejection', { reason: '  Script error.  ' });
    expect(reports).toEqual([]);
    expect(lines).toContain('window.error: ResizeObserver loop limit exceeded :');
  });

  test('a rejection is logged with the first lines of its stack', () => {
    const { lines, reports, fire } = capture();
    const reason = new Error('lost');
    reason.stack = Array.from({ length: 12 }, (_, i) => `at frame${i}`).join('\n');
    fire('unhandledrejection', { reason });
    const logged = lines.find((line) => line.startsWith('unhandledrejection:'))!;
    expect(logged.split('\n')).toEqual(['unhandledrejection: lost', ...Array.from({ length: 8 }, (_, i) => `at frame${i}`)]);
    expect(reports).toEqual(['lost']);
  });

  test('after 500 different keys a new one clears the counts', () => {
    const { reports, fire } = capture();
    const crash = (message: string) => fire('unhandledrejection', { reason: message });
    for (let i = 0; i < 3; i++) crash('old');
    for (let i = 0; i < 499; i++) crash(`key ${i}`);
    crash('old');
    expect(reports.filter((key) => key === 'old')).toHaveLength(3);
    crash('one more');
    crash('old');
    expect(reports.filter((key) => key === 'old')).toHaveLength(4);
  });

  test('a listener removed twice is logged with its caller, then the error goes on', () => {
    const removed = new Set<number>();
    const layer: ListenerRemoval = {
      unregisterListener(_event, id) {
        if (removed.has(id)) throw new Error('listener already removed');
        removed.add(id);
      },
    };
    const { lines } = capture(layer);
    layer.unregisterListener('menu', 3);
    expect(() => layer.unregisterListener('menu', 3)).toThrow('listener already removed');
    expect(lines.some((line) => line.startsWith('event unlisten twice: menu 3 '))).toBe(true);
  });
});
