import { useCallback, useEffect, useRef, useState } from 'react';
import { openAgentWindow, readAppData, writeAppData } from '../bridge/commands';
import { DebugLog } from '../debug/debug_log';
import { emit, listen } from '../bridge/events';
import { pageScreenshot } from '../capture/page_capture';
import { errorText } from '../bridge/command_error';
import type { Lookup } from '../i18n/translate';
import { BUSY_POLL_MS, AgentChatPanel } from './agent_chat_panel';
import { AgentAnnotationStore } from './annotation_store';
import { HighlightOverlay } from './highlight_overlay';
import { HighlightStore } from './highlight_store';
import { SelectionMenu } from './selection_menu';
import './marks.css';
import { isBusy, newSessionId, readBusyStatus, type ChatSessionId } from './agent_files';
import { AgentEvents, dockFrom, type AgentCtx } from './agent_window_events';
import { composeIsEmpty, EMPTY_COMPOSE, type ChatCompose } from './chat_compose';
import { capturePageContext, currentPage, currentSelection, type PageContext, type SelectionStyles } from './page_context';

// The main window's side of the chat: the ear button, the floating panel and, while the chat lives in the
// agent window, the link that feeds it.
export function AgentChatHost({ currentFile, t }: { currentFile: string | null; t: Lookup }) {
  const [panel, setPanel] = useState<{ sid: ChatSessionId; compose: ChatCompose; pageCtx: PageContext } | null>(null);
  const [windowOpen, setWindowOpen] = useState(false);
  const pressedCtx = useRef<PageContext | null>(null);
  const lastSid = useRef<ChatSessionId | null>(null);
  const lastCompose = useRef<ChatCompose>(EMPTY_COMPOSE);
  const [highlights] = useState(() => new HighlightStore({ read: readAppData, write: writeAppData }));
  const [annotations] = useState(() => new AgentAnnotationStore());

  const openPanel = useCallback((sid: ChatSessionId | null, compose: ChatCompose | null, pageCtx: PageContext) => {
    const session = sid ?? newSessionId();
    lastSid.current = session;
    lastCompose.current = compose ?? EMPTY_COMPOSE;
    setPanel({ sid: session, compose: compose ?? EMPTY_COMPOSE, pageCtx });
  }, []);

  const onEar = useCallback(() => {
    if (windowOpen) {
      void openAgentWindow().catch((error) => DebugLog('open_agent_window FAILED:', errorText(error)));
      return;
    }
    if (panel) setPanel(null);
    else openPanel(null, null, pressedCtx.current ?? capturePageContext());
  }, [windowOpen, panel, openPanel]);

  const detach = useCallback(async () => {
    try {
      await openAgentWindow();
    } catch (error) {
      DebugLog('open_agent_window FAILED:', errorText(error));
      return;
    }
    setPanel(null);
    setWindowOpen(true);
  }, []);

  useEffect(() => listen(AgentEvents.closed, () => setWindowOpen(false)), []);

  const takeAnnotations = useCallback(() => {
    if (currentFile === null) return [];
    const taken = annotations.list(currentFile).map(({ quote, note, prefix, suffix, page }) => ({ quote, note, prefix, suffix, page }));
    annotations.clear(currentFile);
    return taken;
  }, [annotations, currentFile]);
  const chatOpen = panel !== null || windowOpen;

  return (
    <>
      <HighlightOverlay path={currentFile} store={highlights} auto={chatOpen} t={t} />
      <SelectionMenu
        currentFile={currentFile}
        auto={chatOpen}
        onAdd={() => !chatOpen && openPanel(null, null, capturePageContext())}
        highlights={highlights}
        annotations={annotations}
        t={t}
      />
      <AgentEarButton t={t} active={panel !== null || windowOpen} onPress={() => (pressedCtx.current = capturePageContext())} onClick={onEar} />
      {panel && !windowOpen && (
        <AgentChatPanel
          t={t}
          currentFile={currentFile}
          pageCtx={panel.pageCtx}
          initialSid={panel.sid}
          initialCompose={panel.compose}
          onSessionChange={(sid) => (lastSid.current = sid)}
          onComposeChange={(compose) => (lastCompose.current = compose)}
          capture={() => pageScreenshot(currentFile ?? undefined)}
          takeAnnotations={takeAnnotations}
          onClose={() => setPanel(null)}
          onDetach={() => void detach()}
        />
      )}
      {windowOpen && (
        <AgentWindowLink
          currentFile={currentFile}
          annotations={annotations}
          sid={lastSid.current}
          compose={lastCompose.current}
          onDock={(sid, compose) => {
            setWindowOpen(false);
            openPanel(sid, compose, capturePageContext());
          }}
        />
      )}
    </>
  );
}

function AgentEarButton(props: { t: Lookup; active: boolean; onPress(): void; onClick(): void }) {
  const [pulse, setPulse] = useState(false);
  useEffect(() => {
    let live = true;
    const read = () =>
      void readBusyStatus({ read: readAppData, write: async () => null }, null).then((status) => live && setPulse(isBusy(status)));
    read();
    const timer = setInterval(read, BUSY_POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, []);
  const classes = ['tiru-agent-ear', props.active ? 'tiru-agent-ear--active' : '', pulse ? 'tiru-agent-ear--pulse' : ''];
  return (
    <button
      type="button"
      className={classes.filter(Boolean).join(' ')}
      title={props.t('agentEarTip')}
      aria-label={props.t('agentEarTip')}
      onMouseDown={props.onPress}
      onClick={props.onClick}
    >
      AI
    </button>
  );
}

// Keeps the agent window's chat fed with the main window's file, selection and page, hands the chat over on
// hello and takes it back on dock.
function AgentWindowLink(props: {
  currentFile: string | null;
  annotations: AgentAnnotationStore;
  sid: ChatSessionId | null;
  compose: ChatCompose;
  onDock(sid: ChatSessionId | null, compose: ChatCompose | null): void;
}) {
  const { currentFile, onDock, annotations } = props;
  const held = useRef<{ selection: string | null; styles: SelectionStyles | null; compose: ChatCompose | null }>({
    selection: null,
    styles: null,
    compose: composeIsEmpty(props.compose) ? null : props.compose,
  });
  const sid = useRef(props.sid);
  const mountFile = useRef(currentFile);
  const fileRef = useRef(currentFile);
  fileRef.current = currentFile;

  const sendCtx = useCallback((withCompose: boolean) => {
    const ctx: AgentCtx = {
      currentFile: fileRef.current,
      page: currentPage(),
      selection: held.current.selection,
      styles: held.current.styles,
      annotations: fileRef.current === null ? [] : annotations.list(fileRef.current),
      sid: sid.current,
      ...(withCompose ? { compose: held.current.compose } : {}),
    };
    void emit(AgentEvents.ctx, ctx).catch(() => undefined);
  }, [annotations]);

  useEffect(() => annotations.subscribe(() => sendCtx(false)), [annotations, sendCtx]);

  useEffect(() => {
    if (currentFile !== mountFile.current) held.current.compose = null;
    held.current.selection = null;
    held.current.styles = null;
    sendCtx(false);
  }, [currentFile, sendCtx]);

  useEffect(() => {
    const unlisten = [
      listen(AgentEvents.hello, () => sendCtx(true)),
      listen(AgentEvents.composeTaken, () => (held.current.compose = null)),
      listen<unknown>(AgentEvents.shotRequest, (payload) => {
        const id = typeof payload === 'object' && payload !== null ? (payload as { id?: unknown }).id : null;
        if (typeof id !== 'string') return;
        pageScreenshot(fileRef.current ?? undefined)
          .then((dataUri) => emit(AgentEvents.shot, { id, dataUri }))
          .catch((error) => emit(AgentEvents.shot, { id, error: errorText(error) }))
          .catch(() => undefined);
      }),
      listen<unknown>(AgentEvents.dock, (payload) => {
        const dock = dockFrom(payload);
        onDock(dock.sid, dock.compose);
      }),
    ];
    const onSelectionChange = () => {
      const taken = currentSelection();
      if (!taken || taken.text === '' || taken.text === held.current.selection) return;
      held.current.selection = taken.text;
      held.current.styles = taken.styles;
      sendCtx(false);
    };
    const onConsumed = (event: Event) => {
      const text = String((event as CustomEvent).detail ?? '').trim();
      if (held.current.selection === text) held.current.selection = null;
      void emit(AgentEvents.selectionConsumed, text).catch(() => undefined);
    };
    document.addEventListener('selectionchange', onSelectionChange);
    window.addEventListener('tiru:selection-consumed', onConsumed);
    return () => {
      for (const stop of unlisten) stop();
      document.removeEventListener('selectionchange', onSelectionChange);
      window.removeEventListener('tiru:selection-consumed', onConsumed);
    };
  }, [sendCtx, onDock]);

  return null;
}
