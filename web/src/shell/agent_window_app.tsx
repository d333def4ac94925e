import { useEffect, useMemo, useState } from 'react';
import { emit, listen } from '../bridge/events';
import { initialLanguage } from '../i18n/language';
import { translate } from '../i18n/translate';

const HELLO_EVERY_MS = 500;

// The first context from the main window that answers a hello carries `compose`.
function answersHello(payload: unknown): boolean {
  return typeof payload === 'object' && payload !== null && 'compose' in payload;
}

// The agent window: it greets the main window until the main window answers with its context.
export function AgentWindowApp() {
  const t = useMemo(() => translate(initialLanguage()), []);
  const [connected, setConnected] = useState(false);

  useEffect(() => {
    if (connected) return;
    const hello = () => void emit('tiru-agent:hello').catch(() => undefined);
    const unlisten = listen('tiru-agent:ctx', (payload) => {
      if (answersHello(payload)) setConnected(true);
    });
    hello();
    const timer = setInterval(hello, HELLO_EVERY_MS);
    return () => {
      clearInterval(timer);
      unlisten();
    };
  }, [connected]);

  return (
    <main className="tiru-agent-window" data-tiru-agent-window={connected ? 'connected' : 'waiting'}>
      {!connected && <p className="tiru-agent-waiting">{t('agentWindowWaiting')}</p>}
    </main>
  );
}
