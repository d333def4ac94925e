import { describe, expect, test } from 'vitest';
import {
  initialUpdateCard,
  mainButtonText,
  readySuffix,
  updateCardReducer,
  type UpdateCardEvent,
  type UpdateCardState,
} from '../../../src/settings/updater/update_card_state';
import type { UpdateDownload } from '../../../src/settings/updater/updater_flow';

const download = (version: string, downloaded = false) => ({ version, downloaded }) as unknown as UpdateDownload;
const run = (...events: UpdateCardEvent[]) => events.reduce(updateCardReducer, initialUpdateCard);
const READY = { ready: ' is ready', downloading: ' · downloading' };
const BUTTON = { restart: 'Restart to update', installing: 'Updating…' };

describe('the card line', () => {
  const offered = download('1.0.0');
  test.each<[string, UpdateCardState, string, string]>([
    ['offered, nothing running', run({ type: 'offered', download: offered }), '', 'Restart to update'],
    ['downloading, size unknown', run({ type: 'offered', download: offered }, { type: 'progressed', percent: null }), ' · downloading …', 'Restart to update'],
    ['downloading 42%', run({ type: 'offered', download: offered }, { type: 'progressed', percent: 42 }), ' · downloading 42%', 'Restart to update'],
    ['downloaded', run({ type: 'offered', download: offered }, { type: 'progressed', percent: 99 }, { type: 'downloaded' }), ' is ready', 'Restart to update'],
    ['offered already downloaded', run({ type: 'offered', download: download('1.0.0', true) }), ' is ready', 'Restart to update'],
    [
      'installing while the download runs',
      run({ type: 'offered', download: offered }, { type: 'progressed', percent: 30 }, { type: 'installStarted' }),
      '',
      'Updating… 30%',
    ],
    ['installing, downloaded', run({ type: 'offered', download: offered }, { type: 'downloaded' }, { type: 'installStarted' }), ' is ready', 'Updating…'],
    ['a failed download clears the progress', run({ type: 'offered', download: offered }, { type: 'progressed', percent: 30 }, { type: 'downloadFailed' }), '', 'Restart to update'],
  ])('%s', (_name, state, suffix, button) => {
    expect(readySuffix(state, READY)).toBe(suffix);
    expect(mainButtonText(state, BUTTON)).toBe(button);
  });
});

describe('card events', () => {
  test('a failed install offers another try', () => {
    const state = run({ type: 'offered', download: download('1.0.0') }, { type: 'installStarted' }, { type: 'installFailed', classText: 'UPD-SIGNATURE: bad' });
    expect(state).toMatchObject({ installing: false, installError: 'UPD-SIGNATURE: bad' });
    expect(updateCardReducer(state, { type: 'installStarted' }).installError).toBeNull();
  });

  test('the same version offered again keeps the install under way; another version starts fresh', () => {
    const shown = download('1.0.0');
    const installing = run({ type: 'offered', download: shown }, { type: 'installStarted' }, { type: 'checkStarted' });
    expect(updateCardReducer(installing, { type: 'offered', download: shown })).toMatchObject({ installing: true, message: null });
    expect(updateCardReducer(installing, { type: 'offered', download: download('1.0.1') })).toMatchObject({ installing: false });
  });

  test('Later hides the card and a check message is its own', () => {
    const state = run({ type: 'offered', download: download('1.0.0') }, { type: 'cardHidden' }, { type: 'checkStarted' }, { type: 'checkAnswered', message: 'latest' });
    expect(state).toMatchObject({ shown: null, message: 'latest' });
    expect(updateCardReducer(state, { type: 'messageHidden' }).message).toBeNull();
  });
});
