import { afterEach, describe, expect, test, vi } from 'vitest';
import type { CloseRequestedEvent } from '../../src/bridge/window';
import type { CloseAnswer } from '../../src/documents/document_controller';
import type { DraftableState } from '../../src/documents/draftable_state';
import { closeDecisionContent } from '../../src/shell/close_decision_content';
import { translate } from '../../src/i18n/translate';
import { installWindowCloseHook, type WindowCloseDeps } from '../../src/shell/window_close_hook';

interface Request {
  prevented: boolean;
  done: Promise<void>;
}

function closeHook(options: { answers?: CloseAnswer[]; destroyFails?: boolean; registerFails?: boolean; quitReport?: () => Promise<void> } = {}) {
  const answers = [...(options.answers ?? [])];
  const calls: string[] = [];
  let handler: ((event: CloseRequestedEvent) => Promise<void>) | null = null;
  let pendingAnswer: ((answer: CloseAnswer) => void) | null = null;
  const deps: WindowCloseDeps = {
    onCloseRequested: async (h) => {
      if (options.registerFails) throw 'not available';
      handler = h;
      return () => {
        calls.push('unlisten');
        handler = null;
      };
    },
    destroy: async () => {
      calls.push('destroy');
      if (options.destroyFails) throw 'gone wrong';
    },
    close: async () => void calls.push('close'),
    closeAnswer: () => {
      calls.push('ask');
      const next = answers.shift();
      return next ? Promise.resolve(next) : new Promise((resolve) => (pendingAnswer = resolve));
    },
    decisionPending: () => pendingAnswer !== null,
    quitReport: options.quitReport ?? (async () => void calls.push('quit')),
    log: (...values) => calls.push(values.map(String).join(' ')),
  };
  const remove = installWindowCloseHook(deps);
  const request = (): Request => {
    const event = { prevented: false, preventDefault: () => void (event.prevented = true) };
    const done = handler!(event);
    return Object.assign(event, { done }) as Request;
  };
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { calls, remove, request, settle, answer: (a: CloseAnswer) => (pendingAnswer?.(a), (pendingAnswer = null)) };
}

describe('window-close hook', () => {
  test('"close" destroys the window; "cancel" keeps it and a later close asks again', async () => {
    const hook = closeHook({ answers: ['cancel', 'close'] });
    await hook.settle();
    const first = hook.request();
    await first.done;
    expect(first.prevented).toBe(true);
    expect(hook.calls).toEqual(['ask']);
    const second = hook.request();
    await second.done;
    expect(hook.calls).toEqual(['ask', 'ask', 'quit', 'destroy']);
  });

  describe('the quit report', () => {
    afterEach(() => vi.useRealTimers());

    test.each([
      ['answers', () => Promise.resolve(), 0, []],
      ['fails', () => Promise.reject('statistics endpoint answered 500'), 0, ['[telemetry] quit 上报失败（不影响关窗）: statistics endpoint answered 500']],
      ['never answers', () => new Promise<void>(() => undefined), 800, []],
    ])('the window goes when the report %s, after at most 800 ms', async (_name, quitReport, destroyedAtMs, logged) => {
      vi.useFakeTimers();
      const hook = closeHook({ answers: ['close'], quitReport });
      await vi.advanceTimersByTimeAsync(0);
      const request = hook.request();
      await vi.advanceTimersByTimeAsync(Math.max(0, destroyedAtMs - 1));
      expect(hook.calls.includes('destroy')).toBe(destroyedAtMs === 0);
      await vi.advanceTimersByTimeAsync(1);
      await request.done;
      expect(hook.calls).toEqual(['ask', ...logged, 'destroy']);
    });
  });

  test('a second request while the decision is on screen is held; without one it goes through', async () => {
    const hook = closeHook();
    await hook.settle();
    const first = hook.request();
    await hook.settle();
    const repeated = hook.request();
    expect(repeated.prevented).toBe(true);
    hook.answer('close');
    await first.done;
    expect(hook.calls).toEqual(['ask', 'quit', 'destroy']);
  });

  test('a failing destroy falls back to close without the handler', async () => {
    const hook = closeHook({ answers: ['close'], destroyFails: true });
    await hook.settle();
    await hook.request().done;
    expect(hook.calls).toEqual(['ask', 'quit', 'destroy', '[telemetry] destroy 失败，解绑后回退 close(): gone wrong', 'unlisten', 'close']);
  });

  test('a hook that cannot be registered is logged', async () => {
    const hook = closeHook({ registerFails: true });
    await hook.settle();
    expect(hook.calls).toEqual(['[telemetry] 挂不上窗口关闭事件（不影响兜底补报）: not available']);
  });

  test('removing the hook before it is registered removes it once it is', async () => {
    const hook = closeHook();
    hook.remove();
    await hook.settle();
    expect(hook.calls).toEqual(['unlisten']);
  });
});

describe('close-protection decision', () => {
  const draftable = (kind: DraftableState['kind']): DraftableState => ({
    identity: kind === 'new' ? 'new:x' : `${kind}:/a.md`,
    path: kind === 'new' ? null : '/a.md',
    kind,
    baseContent: '',
    content: 'x',
    revision: 1,
  });

  test.each([
    ['unprotected file edits', 'close', draftable('markdown'), false, 'en', {
      label: 'Unsaved source changes', saveLabel: 'Save', retryLabel: 'Retry draft', goOnLabel: 'Discard source changes', goOnEnabled: false,
    }],
    ['protected file edits', 'window', draftable('markdown'), true, 'zh', {
      label: '源文件尚未保存', message: '本机恢复草稿已保护，但这些改动尚未写入源文件。', retryLabel: null, goOnLabel: '放弃源文件改动', goOnEnabled: true,
    }],
    ['a protected new document', 'new', draftable('new'), true, 'en', {
      label: 'Not saved as a file yet', saveLabel: 'Save as file…', goOnLabel: 'Keep it, new document', goOnEnabled: true,
    }],
    ['a new document at window close', 'window', draftable('new'), true, 'zh', { goOnLabel: '先放着，关闭', saveLabel: '保存为文件…' }],
    ['Office edits have no draft', 'close', null, false, 'en', {
      message: 'This format has unsaved changes and does not support a recovery draft. Save before closing to keep them.',
      retryLabel: null, goOnLabel: 'Discard source changes', goOnEnabled: true, cancelLabel: 'Cancel',
    }],
  ] as const)('%s', (_name, action, state, isProtected, language, expected) => {
    expect(closeDecisionContent(action, state, isProtected, translate(language))).toMatchObject(expected);
  });
});
