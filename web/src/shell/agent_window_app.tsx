import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { closeAgentWindow } from '../bridge/commands';
import { emit, listen } from '../bridge/events';
import { AgentChatPanel } from '../agent/agent_chat_panel';
import type { ChatSessionId } from '../agent/agent_files';
import { AgentEvents, ctxFrom, HELLO_EVERY_MS, newShotId, SHOT_TIMEOUT_MS, shotAnswer, type AgentCtx } from '../agent/agent_window_events';
import { composeIsEmpty, type ChatCompose } from '../agent/chat_compose';
import { initialLanguage } from '../i18n/language';
import { translate } from '../i18n/translate';

interface Handover {
  sid: ChatSessionId | null;
  compose: ChatCompose | null;
}

// A screenshot of the main window's view, asked for over the window link.
function requestShot(): Promise<string> {
  const id = newShotId();
  return new Promise((resolve, reject) => {
    let stop = () => undefined as void;
    const timer = setTimeout(() => {
      stop();
      reject(new Error('shot-timeout'));
    }, SHOT_TIMEOUT_MS);
    stop = listen<unknown>(AgentEvents.shot, (payload) => {
      const answer = shotAnswer(payload, id);
      if (!answer) return;
      clearTimeout(timer);
      stop();
      if ('dataUri' in answer) resolve(answer.dataUri);
      else reject(new Error(answer.error));
    });
    void emit(AgentEvents.shotRequest, { id }).catch(() => undefined);
  });
}

// The agent window: it greets the main window until the main window answers with its context, then shows the
// chat with the session and the unsent draft handed over.
export function AgentWindowApp() {
  const t = useMemo(() => translate(initialLanguage()), []);
  const [handover, setHandover] = useState<Handover | null>(null);
  const [ctx, setCtx] = useState<AgentCtx | null>(null);
  const latest = useRef<{ sid: ChatSessionId | null; compose: ChatCompose | null }>({ sid: null, compose: null });
  const connected = handover !== null;

  useEffect(() => {
    if (connected) return;
    const hello = () => void emit(AgentEvents.hello).catch(() => undefined);
    hello();
    const timer = setInterval(hello, HELLO_EVERY_MS);
    return () => clearInterval(timer);
  }, [connected]);

  useEffect(() => {
    let taken = false;
    const stopCtx = listen<unknown>(AgentEvents.ctx, (payload) => {
      const next = ctxFrom(payload);
      if (!next) return;
      // Context that does not answer hello is ignored until the handover came.
      if (!taken && next.compose === undefined) return;
      if (!taken) {
        taken = true;
        void emit(AgentEvents.composeTaken).catch(() => undefined);
        latest.current = { sid: next.sid, compose: next.compose ?? null };
        setHandover({ sid: next.sid, compose: next.compose && !composeIsEmpty(next.compose) ? next.compose : null });
      }
      setCtx(next);
      if (next.selection) window.dispatchEvent(new CustomEvent('tiru:remote-selection', { detail: { selection: next.selection, styles: next.styles } }));
    });
    const stopConsumed = listen<unknown>(AgentEvents.selectionConsumed, (text) => {
      if (typeof text === 'string') window.dispatchEvent(new CustomEvent('tiru:selection-consumed', { detail: text }));
    });
    return () => {
      stopCtx();
      stopConsumed();
    };
  }, []);

  const pageCtx = useMemo(() => (ctx ? { selection: ctx.selection, page: ctx.page, styles: ctx.styles } : null), [ctx]);
  const close = useCallback(() => void closeAgentWindow().catch(() => undefined), []);
  const dock = useCallback(async () => {
    const { sid, compose } = latest.current;
    await emit(AgentEvents.dock, { sid, compose: compose && !composeIsEmpty(compose) ? compose : null }).catch(() => undefined);
    close();
  }, [close]);

  return (
    <main className="tiru-agent-window" data-tiru-agent-window={connected ? 'connected' : 'waiting'}>
      {!connected && <p className="tiru-agent-waiting">{t('agentWindowWaiting')}</p>}
      {handover && (
        <AgentChatPanel
          t={t}
          windowed
          currentFile={ctx?.currentFile ?? null}
          pageCtx={pageCtx}
          initialSid={handover.sid}
          initialCompose={handover.compose}
          onSessionChange={(sid) => (latest.current.sid = sid)}
          onComposeChange={(compose) => (latest.current.compose = compose)}
          capture={requestShot}
          onClose={close}
          onDock={() => void dock()}
        />
      )}
    </main>
  );
}
