import { useCallback, useEffect, useRef, useState, type ClipboardEvent, type KeyboardEvent } from 'react';
import { readAppData, saveChatImage, writeAppData } from '../bridge/commands';
import { copyText } from '../bridge/copy_text';
import { fillPlaceholder, type Lookup } from '../i18n/translate';
import {
  appendUserMessage, formatElapsed, isBusy, newSessionId, readBusyStatus, readPresence, readTranscript,
  requestReconnect, sameMessages, type AgentBusyStatus, type ChatMessage, type ChatSessionId, type DataFolderAccess,
} from './agent_files';
import {
  agentMessageCount, base64Part, EMPTY_COMPOSE, lastComponent, MAX_PENDING_IMAGES, needsReencoding,
  sessionFollowsFile, showsConnectCommand, userMessage, withImage, type ChatCompose,
} from './chat_compose';
import { ChatThumbnail } from './chat_thumbnail';
import { currentSelection, selectionText, type PageContext, type SelectionStyles } from './page_context';
import { usePanelGeometry } from './panel_geometry';
import './agent_chat.css';

export const TRANSCRIPT_POLL_MS = 400;
export const BUSY_POLL_MS = 1000;
export const WAITING_GIVEN_UP_MS = 20_000;
export const RECONNECT_CHECK_MS = 5000;
const COMPOSITION_GRACE_MS = 50;

const dataFolder: DataFolderAccess = { read: readAppData, write: writeAppData };

export interface AgentChatPanelProps {
  t: Lookup;
  onClose(): void;
  currentFile: string | null;
  pageCtx: PageContext | null;
  windowed?: boolean;
  initialSid?: ChatSessionId | null;
  onSessionChange?(sid: ChatSessionId): void;
  capture?(): Promise<string>;
  onDetach?(): void;
  onDock?(): void;
  initialCompose?: ChatCompose | null;
  onComposeChange?(compose: ChatCompose): void;
  // The open file's annotations for the message being sent; they leave the page with it.
  takeAnnotations?(): unknown[];
}

function isTouchDevice(): boolean {
  const agent = navigator.userAgent;
  return /iPhone|iPad|iPod/.test(agent) || (/Macintosh/.test(agent) && navigator.maxTouchPoints > 1);
}

function readAsDataUri(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

// Image types the agent may not read are drawn at natural size and sent as PNG.
async function asSendableImage(dataUri: string): Promise<string> {
  if (!needsReencoding(dataUri)) return dataUri;
  const image = new Image();
  image.src = dataUri;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  canvas.getContext('2d')!.drawImage(image, 0, 0);
  return canvas.toDataURL('image/png');
}

// The chat with the user's own agent, floating in the main window or filling the agent window.
export function AgentChatPanel(props: AgentChatPanelProps) {
  const { t, currentFile, pageCtx, windowed = false, capture, onDetach, onDock, onClose } = props;
  const [sid, setSid] = useState<ChatSessionId>(() => props.initialSid ?? newSessionId());
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [online, setOnline] = useState(false);
  const [busy, setBusy] = useState<AgentBusyStatus>({ kind: 'idle' });
  const [waitingSince, setWaitingSince] = useState<number | null>(null);
  const [waitedMs, setWaitedMs] = useState(0);
  const [compose, setCompose] = useState<ChatCompose>(() => props.initialCompose ?? EMPTY_COMPOSE);
  const [selection, setSelection] = useState<{ text: string; styles: SelectionStyles | null } | null>(() =>
    pageCtx?.selection ? { text: pageCtx.selection, styles: pageCtx.styles } : null,
  );
  const [status, setStatus] = useState('');
  const [shooting, setShooting] = useState(false);
  const [copied, setCopied] = useState(false);
  const sending = useRef(false);
  const composingUntil = useRef(0);
  const agentCountAtSend = useRef(0);
  const messagesRef = useRef(messages);
  messagesRef.current = messages;
  const listRef = useRef<HTMLDivElement>(null);
  const geometry = usePanelGeometry(!windowed);

  const reportCompose = props.onComposeChange;
  useEffect(() => {
    reportCompose?.(compose);
  }, [compose, reportCompose]);
  const reportSession = props.onSessionChange;
  useEffect(() => {
    reportSession?.(sid);
  }, [sid, reportSession]);

  // Presence and transcript every 400 ms; the busy status every second.
  useEffect(() => {
    let live = true;
    const readChat = async () => {
      const [presence, merged] = await Promise.all([readPresence(dataFolder), readTranscript(dataFolder, sid)]);
      if (!live) return;
      setOnline(presence.online);
      if (!sameMessages(merged, messagesRef.current)) setMessages(merged);
      if (agentMessageCount(merged) > agentCountAtSend.current) setWaitingSince(null);
    };
    const readBusy = async () => {
      const next = await readBusyStatus(dataFolder, sid);
      if (!live) return;
      setBusy(next);
      if (next.kind !== 'idle') setWaitingSince(null);
      else
        setWaitingSince((since) => {
          if (since === null) return null;
          const waited = Date.now() - since;
          setWaitedMs(waited);
          return waited > WAITING_GIVEN_UP_MS ? null : since;
        });
    };
    void readChat();
    void readBusy();
    const chatTimer = setInterval(() => void readChat(), TRANSCRIPT_POLL_MS);
    const busyTimer = setInterval(() => void readBusy(), BUSY_POLL_MS);
    return () => {
      live = false;
      clearInterval(chatTimer);
      clearInterval(busyTimer);
    };
  }, [sid]);

  // The session follows the main window to a file only when the agent's messages name it.
  const mountedFile = useRef(currentFile);
  useEffect(() => {
    if (mountedFile.current === currentFile) return;
    mountedFile.current = currentFile;
    if (sessionFollowsFile(messagesRef.current, currentFile)) return;
    setSid(newSessionId());
    setMessages([]);
    setCompose(EMPTY_COMPOSE);
    setWaitingSince(null);
    setBusy({ kind: 'idle' });
    setWaitedMs(0);
  }, [currentFile]);

  // The selection follows the document's; the other window's and a copied selection arrive as page events.
  useEffect(() => {
    if (pageCtx?.selection) setSelection({ text: pageCtx.selection, styles: pageCtx.styles });
  }, [pageCtx]);
  useEffect(() => {
    const onSelectionChange = () => {
      const active = document.activeElement;
      if (active && active.closest('.tiru-agent-panel')) return;
      const taken = currentSelection();
      if (taken && taken.text !== '') setSelection(taken);
    };
    const onConsumed = (event: Event) => {
      const text = String((event as CustomEvent).detail ?? '').trim();
      setSelection((held) => (held && held.text === text ? null : held));
    };
    const onRemote = (event: Event) => {
      const detail = (event as CustomEvent).detail as { selection?: unknown; styles?: SelectionStyles | null } | null;
      if (typeof detail?.selection === 'string' && detail.selection !== '')
        setSelection({ text: selectionText(detail.selection), styles: detail.styles ?? null });
    };
    document.addEventListener('selectionchange', onSelectionChange);
    window.addEventListener('tiru:selection-consumed', onConsumed);
    window.addEventListener('tiru:remote-selection', onRemote);
    return () => {
      document.removeEventListener('selectionchange', onSelectionChange);
      window.removeEventListener('tiru:selection-consumed', onConsumed);
      window.removeEventListener('tiru:remote-selection', onRemote);
    };
  }, []);

  useEffect(() => {
    listRef.current?.scrollTo({ top: listRef.current.scrollHeight });
  }, [messages, waitingSince, status]);

  useEffect(() => {
    if (windowed) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [windowed, onClose]);

  const startWaiting = useCallback(() => {
    agentCountAtSend.current = agentMessageCount(messagesRef.current);
    setWaitedMs(0);
    setWaitingSince(Date.now());
  }, []);

  const deliver = useCallback(
    async (message: ChatMessage) => {
      setMessages((shown) => [...shown, message]);
      startWaiting();
      await appendUserMessage(dataFolder, sid, message);
    },
    [sid, startWaiting],
  );

  const send = useCallback(async () => {
    if (sending.current) return;
    const text = compose.draft.trim();
    if (text === '' && compose.images.length === 0) return;
    sending.current = true;
    try {
      const imagePaths: string[] = [];
      for (const image of compose.images) {
        try {
          imagePaths.push(await saveChatImage(base64Part(image.dataUri)));
        } catch {
          setStatus(t('agentImageSaveFailed'));
        }
      }
      if (imagePaths.length === 0 && text === '') return;
      const message = userMessage({
        text, imagePaths, selection: selection?.text ?? null, styles: selection?.styles ?? null,
        page: pageCtx?.page ?? null, currentFile, seeImagesText: t('agentSeeImages'), now: new Date(),
        annotations: props.takeAnnotations?.() ?? [],
      });
      setCompose(EMPTY_COMPOSE);
      await deliver(message);
    } finally {
      sending.current = false;
    }
  }, [compose, selection, pageCtx, currentFile, t, deliver, props.takeAnnotations]);

  const retry = useCallback(() => {
    const last = [...messagesRef.current].reverse().find((message) => message.role === 'user');
    if (!last) return;
    setStatus('');
    void deliver({ ...last, at: new Date().toISOString(), file: currentFile });
  }, [currentFile, deliver]);

  const reconnect = useCallback(async () => {
    setStatus(t('agentReconnecting'));
    setWaitingSince(null);
    await requestReconnect(dataFolder);
    setTimeout(() => {
      void readPresence(dataFolder).then((presence) =>
        setStatus(presence.online ? t('agentReconnected') : t('agentReconnectNoAgent')));
    }, RECONNECT_CHECK_MS);
  }, [t]);

  const connectCommand = t(navigator.userAgent.includes('Windows') ? 'agentConnectCmdWin' : 'agentConnectCmd');
  const copyConnect = useCallback(
    async (done: 'copied' | 'status') => {
      try {
        await copyText(connectCommand);
      } catch {
        return;
      }
      if (done === 'status') setStatus(t('agentCopyConnectDone'));
      else {
        setCopied(true);
        setTimeout(() => setCopied(false), 1600);
      }
    },
    [connectCommand, t],
  );

  const addImage = useCallback((dataUri: string) => {
    setCompose((current) => ({ ...current, images: withImage(current.images, dataUri) }));
  }, []);

  const onPaste = useCallback(
    (event: ClipboardEvent<HTMLTextAreaElement>) => {
      const files = [...event.clipboardData.items].filter((item) => item.kind === 'file' && item.type.startsWith('image/'));
      if (files.length === 0) return;
      event.preventDefault();
      for (const item of files) {
        const file = item.getAsFile();
        if (!file) continue;
        readAsDataUri(file)
          .then(asSendableImage)
          .then(addImage)
          .catch(() => setStatus(t('agentImageSaveFailed')));
      }
    },
    [addImage, t],
  );

  const shoot = useCallback(async () => {
    if (!capture) return;
    setShooting(true);
    try {
      addImage(await capture());
    } catch {
      setStatus(t('agentShotFailed'));
    } finally {
      setShooting(false);
    }
  }, [capture, addImage, t]);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    event.stopPropagation();
    if (event.key !== 'Enter' || event.shiftKey) return;
    if (event.nativeEvent.isComposing || Date.now() < composingUntil.current) return;
    event.preventDefault();
    void send();
  };

  const waiting = waitingSince !== null;
  const phaseText = busy.phase === 'tool' ? t('agentBusyTool') : busy.phase === 'responding' ? t('agentBusyResponding') : t('agentBusyThinking');
  const activityText = waiting && busy.kind === 'idle' ? t('agentBusyWaiting') : phaseText;
  const workText = busy.kind === 'quiet' ? t('agentBusyQuiet') : busy.kind === 'lost' ? t('agentBusyLost') : activityText;
  const placeholder = currentFile ? t('agentAskAboutFile') : t('agentAsk');

  return (
    <section
      className={`tiru-agent-panel${windowed ? ' tiru-agent-panel--windowed' : ''}`}
      data-tiru-agent-session={sid}
      style={windowed ? undefined : geometry.style}
    >
      <header className="tiru-agent-header" onPointerDown={geometry.startDrag} onDoubleClick={geometry.forgetPosition}>
        <span className={`tiru-agent-dot${online ? ' tiru-agent-dot--on' : ''}`} />
        <span className="tiru-agent-presence" data-tiru-agent-online={online ? 'yes' : 'no'}>
          {online ? t('agentOnline') : t('agentOffline')}
        </span>
        <button type="button" title={t('agentReconnectTip')} onClick={() => void reconnect()}>↻</button>
        {onDetach && !isTouchDevice() && (
          <button type="button" className="tiru-agent-detach" title={t('agentDetachTip')} aria-label={t('agentDetach')} onClick={onDetach}>⇱</button>
        )}
        {onDock && (
          <button type="button" className="tiru-agent-dock" title={t('agentDockTip')} aria-label={t('agentDock')} onClick={onDock}>⇲</button>
        )}
        <button type="button" title={t('close')} aria-label={t('close')} onClick={onClose}>✕</button>
      </header>
      <div className="tiru-agent-messages" ref={listRef}>
        {!online && (
          <div className="tiru-agent-connect">
            <p>{messages.length > 0 ? t('agentReconnectHint') : t('agentConnectHint')}</p>
            <button type="button" className="tiru-agent-command" onClick={() => void copyConnect('copied')}>
              {copied ? t('copied') : connectCommand}
            </button>
          </div>
        )}
        {messages.map((message, index) => (
          <ChatLine
            key={`${index}-${String(message.at)}`}
            message={message}
            t={t}
            repair={index === messages.length - 1 && message.role === 'agent' && message.error !== undefined && message.error !== null}
            onRetry={retry}
            onReconnect={() => void reconnect()}
            onCopyConnect={() => void copyConnect('status')}
          />
        ))}
        {status !== '' && <p className="tiru-agent-status">{status}</p>}
        {(waiting || isBusy(busy)) && (
          <div className="tiru-agent-activity"><span /><span /><span /> {activityText}</div>
        )}
      </div>
      {(busy.kind !== 'idle' || waiting) && (
        <div className={`tiru-agent-workbar tiru-agent-workbar--${waiting && busy.kind === 'idle' ? 'waiting' : busy.kind}`}>
          <span className="tiru-agent-workdot" />
          <span>{workText}</span>
          <span className="tiru-agent-elapsed">{formatElapsed(busy.kind === 'idle' ? waitedMs : busy.elapsedMs ?? 0)}</span>
        </div>
      )}
      <div className="tiru-agent-compose">
        {selection && (
          <div className="tiru-agent-selection">
            {t('agentWithSelection')}「{selection.text.length > 40 ? `${selection.text.slice(0, 40)}…` : selection.text}」
            <button type="button" aria-label={t('close')} onClick={() => setSelection(null)}>✕</button>
          </div>
        )}
        {compose.images.length > 0 && (
          <div className="tiru-agent-pending" data-agent-images={compose.images.length}>
            {compose.images.map((image) => (
              <span key={image.id}>
                <img src={image.dataUri} alt={t('agentImageAlt')} width={64} height={48} />
                <button
                  type="button"
                  aria-label={t('close')}
                  onClick={() => setCompose((current) => ({ ...current, images: current.images.filter((i) => i.id !== image.id) }))}
                >
                  ✕
                </button>
              </span>
            ))}
          </div>
        )}
        {capture && (
          <div className="tiru-agent-capture">
            <button type="button" disabled={shooting || compose.images.length >= MAX_PENDING_IMAGES} onClick={() => void shoot()}>
              {shooting ? t('agentShooting') : t('agentShootPage')}
            </button>
            <span className="tiru-agent-hint">{t('agentPasteHint')}</span>
          </div>
        )}
        <textarea
          className="tiru-agent-input"
          rows={1}
          value={compose.draft}
          placeholder={placeholder}
          onChange={(event) => {
            const draft = event.target.value;
            setCompose((current) => ({ ...current, draft }));
          }}
          onKeyDown={onKeyDown}
          onKeyUp={(event) => event.stopPropagation()}
          onCompositionEnd={() => (composingUntil.current = Date.now() + COMPOSITION_GRACE_MS)}
          onPaste={onPaste}
        />
      </div>
      {!windowed && geometry.grips}
    </section>
  );
}

// One message, agent-written parts as text only.
function ChatLine(props: {
  message: ChatMessage;
  t: Lookup;
  repair: boolean;
  onRetry(): void;
  onReconnect(): void;
  onCopyConnect(): void;
}) {
  const { message, t } = props;
  const images = Array.isArray(message.context?.images) ? message.context.images : [];
  const annotations = Array.isArray(message.context?.annotations) ? message.context.annotations.length : 0;
  return (
    <div className={`tiru-agent-line tiru-agent-line--${message.role === 'user' ? 'user' : 'agent'}`} data-tiru-agent-role={String(message.role)}>
      <div className="tiru-agent-text">{String(message.text ?? '')}</div>
      {images.map((path, index) => (
        <ChatThumbnail key={index} path={path} alt={t('agentImageAlt')} />
      ))}
      {annotations > 0 && <div className="tiru-agent-note">📌 {fillPlaceholder(t('annotCount'), 'n', annotations)}</div>}
      {typeof message.opened === 'string' && <div className="tiru-agent-note">↗ {lastComponent(message.opened)}</div>}
      {props.repair && (
        <div className="tiru-agent-repair">
          <button type="button" onClick={props.onRetry}>{t('agentRetry')}</button>
          <button type="button" onClick={props.onReconnect}>{t('agentReconnect')}</button>
          {showsConnectCommand(message.error) && (
            <button type="button" onClick={props.onCopyConnect}>{t('agentCopyConnect')}</button>
          )}
        </div>
      )}
    </div>
  );
}
