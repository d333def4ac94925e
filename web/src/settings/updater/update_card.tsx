import { useEffect, useReducer, useRef } from 'react';
import type { I18nKey } from '../../i18n/dictionary';
import type { Lookup } from '../../i18n/translate';
import { classCode, updateClassText } from './update_error_class';
import { initialUpdateCard, mainButtonText, readySuffix, updateCardReducer, type CheckMessage } from './update_card_state';
import { BACKGROUND_CHECK_MS, LATEST_MESSAGE_MS, type UpdaterFlow } from './updater_flow';
import './update_card.css';

export const CHECK_UPDATE_EVENT = 'velt:check-update';

const MESSAGE_KEYS: Record<CheckMessage, I18nKey> = { checking: 'updChecking', latest: 'updLatest', error: 'updCheckFail' };

// The bottom-right card of a downloaded update, and the answers of a check the user asked for.
export function UpdateCard({ t, flow, openWebsite }: { t: Lookup; flow: UpdaterFlow; openWebsite(): void }) {
  const [state, dispatch] = useReducer(updateCardReducer, initialUpdateCard);
  const shown = useRef(state.shown);
  shown.current = state.shown;

  // At start and every 6 hours, unless a card is up: a newer version is fetched first, then offered.
  useEffect(() => {
    let alive = true;
    const backgroundCheck = async () => {
      if (shown.current) return;
      const result = await flow.checkForUpdate();
      if (!alive || result.status !== 'update') return;
      await result.download
        .download()
        .catch((error: unknown) => flow.log('[UPD] 后台预下载失败，改为点击时再下：', updateClassText(error)));
      if (alive && !shown.current) dispatch({ type: 'offered', download: result.download });
    };
    void backgroundCheck();
    const timer = window.setInterval(() => void backgroundCheck(), BACKGROUND_CHECK_MS);
    return () => {
      alive = false;
      window.clearInterval(timer);
    };
  }, [flow]);

  useEffect(() => {
    let latestTimer: number | undefined;
    const checkOnRequest = async () => {
      window.clearTimeout(latestTimer);
      dispatch({ type: 'checkStarted' });
      const result = await flow.checkForUpdate();
      if (result.status === 'update') {
        dispatch({ type: 'offered', download: result.download });
      } else {
        dispatch({ type: 'checkAnswered', message: result.status });
        if (result.status === 'latest') latestTimer = window.setTimeout(() => dispatch({ type: 'messageHidden' }), LATEST_MESSAGE_MS);
      }
    };
    const onRequest = () => void checkOnRequest();
    window.addEventListener(CHECK_UPDATE_EVENT, onRequest);
    return () => {
      window.removeEventListener(CHECK_UPDATE_EVENT, onRequest);
      window.clearTimeout(latestTimer);
    };
  }, [flow]);

  // A card whose package is not here yet fetches it, showing progress; a failure only clears it.
  useEffect(() => {
    const download = state.shown;
    if (!download || download.downloaded) return;
    let alive = true;
    download.download((percent) => alive && dispatch({ type: 'progressed', percent })).then(
      () => alive && dispatch({ type: 'downloaded' }),
      () => alive && dispatch({ type: 'downloadFailed' }),
    );
    return () => {
      alive = false;
    };
  }, [state.shown]);

  if (state.shown) {
    const download = state.shown;
    const install = () => {
      dispatch({ type: 'installStarted' });
      download.install((percent) => dispatch({ type: 'progressed', percent })).then(
        () => dispatch({ type: 'installEnded' }),
        (error: Error) => dispatch({ type: 'installFailed', classText: error.message }),
      );
    };
    return (
      <div className="tiru-update-card" role="status" data-tiru-update-card={download.version}>
        {state.installError === null ? (
          <div>
            {'👂 '}
            {t('updReadyPre')}
            <strong className="tiru-update-card__version">v{download.version}</strong>
            {readySuffix(state, { ready: t('updReadyPost'), downloading: t('updDownloading') })}
          </div>
        ) : (
          <div data-tiru-update-error="">
            <div>{t('updInstallFail')}</div>
            <div className="tiru-update-card__code" title={state.installError}>
              {classCode(state.installError)}
            </div>
          </div>
        )}
        <div className="tiru-update-card__actions">
          <button type="button" className="tiru-update-card__main" disabled={state.installing} onClick={install}>
            {mainButtonText(state, { restart: t('updRestart'), installing: t('updInstalling') })}
          </button>
          {state.installError !== null && (
            <button type="button" onClick={openWebsite}>
              {t('updGoSite')}
            </button>
          )}
          {!state.installing && (
            <button type="button" onClick={() => dispatch({ type: 'cardHidden' })}>
              {t('actLater')}
            </button>
          )}
        </div>
      </div>
    );
  }

  if (state.message === null) return null;
  const hide = () => dispatch({ type: 'messageHidden' });
  return (
    <div className="tiru-update-card" role="status" data-tiru-update-message={state.message}>
      <div>
        {'👂 '}
        {t(MESSAGE_KEYS[state.message])}
      </div>
      <div className="tiru-update-card__actions">
        {state.message === 'error' && (
          <button
            type="button"
            onClick={() => {
              openWebsite();
              hide();
            }}
          >
            {t('updGoSite')}
          </button>
        )}
        {state.message !== 'checking' && (
          <button type="button" onClick={hide}>
            {t('actLater')}
          </button>
        )}
      </div>
    </div>
  );
}
