import { useCallback, useEffect, useRef, useState } from 'react';
import { defaultOpenApply, defaultOpenStatus } from '../../bridge/commands';
import type { DefaultOpenStatus } from '../../bridge/commands/records';
import { fillPlaceholders, type Lookup } from '../../i18n/translate';
import { pageStorage, writeText } from '../../storage/local_store';
import { StorageKeys } from '../../storage/storage_keys';
import { ModalFrame } from '../modal_frame';
import './default_apps.css';
import { startIntroduction } from './default_open_intro';
import { DEFAULT_OPEN_EVENT, openDefaultAppDialog, requestOf, type DefaultOpenRequest } from './default_open_request';
import { groupNote, groupSpec, groupState, GROUPS, hintKey, waitText, type GroupId, type Switch } from './default_open_rules';

const WINDOWS_POLL_MS = 2_500;

// What counts as something else on screen for the introduction.
const OTHER_DIALOGS = 'dialog[open], [role="dialog"], [aria-modal="true"], .tiru-resume, [data-tiru-skin-notice]';

function otherDialogShowing(own: Element | null): boolean {
  return [...document.querySelectorAll(OTHER_DIALOGS)].some((element) => !own?.contains(element));
}

function GroupRow({ t, status, id, disabled, toggle }: { t: Lookup; status: DefaultOpenStatus | null; id: GroupId; disabled: boolean; toggle(): void }) {
  const spec = groupSpec(id);
  const state = groupState(status, id);
  const note = status ? groupNote(t, status, id) : null;
  return (
    <label className="tiru-dop-row" data-tiru-dop-group={id}>
      <input
        type="checkbox"
        checked={state === 'on'}
        ref={(box) => {
          if (box) box.indeterminate = state === 'partial';
        }}
        disabled={disabled}
        onChange={toggle}
      />
      <span className="tiru-dop-name">{t(spec.name)}</span>
      <span className="tiru-dop-exts">{spec.exts.map((ext) => `.${ext}`).join(' ')}</span>
      {note !== null && <span className="tiru-dop-note">{note}</span>}
    </label>
  );
}

// The default-application dialog and its nudge card; always mounted in the main window.
export function DefaultAppDialog({ t, splashUp }: { t: Lookup; splashUp: boolean }) {
  const [request, setRequest] = useState<DefaultOpenRequest | null>(null);
  const [status, setStatus] = useState<DefaultOpenStatus | null>(null);
  const [switching, setSwitching] = useState<Switch | null>(null);
  const [guide, setGuide] = useState<Switch | null>(null);
  const [failed, setFailed] = useState(false);
  const [changed, setChanged] = useState(false);
  const [never, setNever] = useState(false);
  const own = useRef<HTMLDivElement>(null);
  const requestRef = useRef(request);
  requestRef.current = request;
  const splashRef = useRef(splashUp);
  splashRef.current = splashUp;
  const running = useRef(false);

  // A failed read keeps what was read last.
  const refresh = useCallback(() => defaultOpenStatus().then(setStatus, () => undefined), []);

  useEffect(() => {
    const onRequest = (event: Event) => {
      void refresh();
      setRequest(requestOf(event));
      setChanged(false);
      setFailed(false);
      setGuide(null);
      setNever(false);
    };
    const onFocus = () => void refresh();
    window.addEventListener(DEFAULT_OPEN_EVENT, onRequest);
    window.addEventListener('focus', onFocus);
    return () => {
      window.removeEventListener(DEFAULT_OPEN_EVENT, onRequest);
      window.removeEventListener('focus', onFocus);
    };
  }, [refresh]);

  useEffect(
    () =>
      startIntroduction({
        storage: pageStorage(),
        status: defaultOpenStatus,
        busy: () => splashRef.current || otherDialogShowing(own.current),
        open: () => requestRef.current === null && openDefaultAppDialog({ reason: 'intro' }),
      }),
    [],
  );

  const dialogOpen = request !== null && request.reason !== 'nudge';
  useEffect(() => {
    if (!dialogOpen || guide === null) return;
    const timer = setInterval(() => void refresh(), WINDOWS_POLL_MS);
    return () => clearInterval(timer);
  }, [dialogOpen, guide, refresh]);

  const switchGroup = async (change: Switch) => {
    if (running.current || !status || status.mode === 'none') return;
    running.current = true;
    setSwitching(change);
    setFailed(false);
    setGuide(null);
    setChanged(true);
    try {
      const next = await defaultOpenApply(change.group, change.enable);
      setStatus(next);
      if (next.mode === 'windows') setGuide(change);
    } catch {
      setFailed(true);
    } finally {
      running.current = false;
      setSwitching(null);
    }
  };

  const close = useCallback(() => {
    setRequest(null);
    setGuide(null);
  }, []);

  const answerNudge = (yes: boolean, group: GroupId) => {
    if (never) writeText(StorageKeys.defaultOpenNever, '1');
    if (!yes) return close();
    setRequest({ reason: 'settings' });
    void switchGroup({ group, enable: true });
  };

  if (request === null) return null;
  if (request.reason === 'nudge') {
    if (!status || status.mode === 'none' || !request.group) return null;
    const group = request.group;
    return (
      <div ref={own} className="tiru-dop-nudge" role="dialog" aria-label={t('dopTitle')} data-tiru-dop-nudge="">
        <div className="tiru-dop-nudge-title">{fillPlaceholders(t('dopNudgeTitle'), { kind: t(groupSpec(group).name) })}</div>
        <div className="tiru-dop-small">{t('dopUndoNote')}</div>
        <label className="tiru-dop-never">
          <input type="checkbox" checked={never} onChange={(event) => setNever(event.target.checked)} />
          {t('dopNever')}
        </label>
        <div className="tiru-dialog-buttons">
          <button type="button" onClick={() => answerNudge(false, group)}>
            {t('dopNo')}
          </button>
          <button type="button" onClick={() => answerNudge(true, group)}>
            {t('dopYes')}
          </button>
        </div>
      </div>
    );
  }

  const title = t(request.reason === 'intro' ? 'dopIntroTitle' : 'dopTitle');
  const unsupported = status?.mode === 'none';
  const shownWait = status && (switching ?? guide);
  const wait = shownWait ? waitText(t, status, shownWait) : null;
  return (
    <div ref={own}>
      <ModalFrame label={title} onClose={close} className="tiru-dop-dialog">
        <div className="tiru-dialog-title">{title}</div>
        {unsupported ? (
          <p className="tiru-dop-small">{t('dopUnsupported')}</p>
        ) : (
          <>
            {status && <p className="tiru-dop-hint">{t(hintKey(status.mode))}</p>}
            <div className="tiru-dop-list">
              {GROUPS.map(({ id }) => (
                <GroupRow
                  key={id}
                  t={t}
                  status={status}
                  id={id}
                  disabled={status === null || switching !== null}
                  toggle={() => void switchGroup({ group: id, enable: groupState(status, id) === 'off' })}
                />
              ))}
            </div>
          </>
        )}
        {wait !== null && (
          <p className="tiru-dop-wait" role="status">
            {wait}
          </p>
        )}
        {failed && (
          <p className="tiru-dop-error" role="alert">
            {t('dopError')}
          </p>
        )}
        {status && !unsupported && <p className="tiru-dop-small">{t('dopUndoNote')}</p>}
        <div className="tiru-dialog-buttons">
          <button type="button" onClick={close}>
            {t(request.reason === 'intro' && !changed ? 'dopLater' : 'dopDone')}
          </button>
        </div>
      </ModalFrame>
    </div>
  );
}
