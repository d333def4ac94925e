// @vitest-environment jsdom
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { translate } from '../../../src/i18n/translate';
import { CHECK_UPDATE_EVENT, UpdateCard } from '../../../src/settings/updater/update_card';
import { BACKGROUND_CHECK_MS, LATEST_MESSAGE_MS, UpdaterFlow } from '../../../src/settings/updater/updater_flow';
import { fakeDeps, handle, succeeds, type CheckAnswer } from './fake_updater_deps';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let host: HTMLDivElement;
let root: Root;

beforeEach(() => {
  vi.useFakeTimers();
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});

afterEach(async () => {
  await act(async () => root.unmount());
  host.remove();
  vi.useRealTimers();
});

async function mountCard(checks: CheckAnswer[], downloads = [succeeds()]) {
  const { deps, record } = fakeDeps({ checks, downloads });
  const flow = new UpdaterFlow(deps);
  await act(async () => root.render(createElement(UpdateCard, { t: translate('en'), flow, openWebsite: () => undefined })));
  await settle();
  return record;
}

const settle = () => act(async () => vi.advanceTimersByTimeAsync(0));
const pass = (ms: number) => act(async () => vi.advanceTimersByTimeAsync(ms));
const shown = () => host.querySelector('[role="status"]')?.textContent ?? null;
const askForCheck = () => act(async () => window.dispatchEvent(new Event(CHECK_UPDATE_EVENT)));

describe('the update card over time', () => {
  test('checks at start and again every six hours, quietly while nothing is new', async () => {
    const record = await mountCard([null, null, null]);
    expect(record.checkOptions).toHaveLength(1);
    await pass(BACKGROUND_CHECK_MS - 1);
    expect(record.checkOptions).toHaveLength(1);
    await pass(1);
    expect(record.checkOptions).toHaveLength(2);
    await pass(BACKGROUND_CHECK_MS);
    expect(record.checkOptions).toHaveLength(3);
    expect(shown()).toBeNull();
  });

  test('a newer version found in the background is fetched first, then offered; no check runs while its card is up', async () => {
    const record = await mountCard([handle('1.2.0')]);
    expect(record.downloadCalls).toBe(1);
    expect(shown()).toContain('Update v1.2.0 is ready');
    await pass(2 * BACKGROUND_CHECK_MS);
    expect(record.checkOptions).toHaveLength(1);
  });

  test('a check the user asks for says "latest", and the message goes after four seconds', async () => {
    await mountCard([null, null]);
    await askForCheck();
    await settle();
    expect(shown()).toContain("You're on the latest");
    await pass(LATEST_MESSAGE_MS - 1);
    expect(shown()).toContain("You're on the latest");
    await pass(1);
    expect(shown()).toBeNull();
  });

  test('a second request restarts the four seconds', async () => {
    await mountCard([null, null, null]);
    await askForCheck();
    await pass(LATEST_MESSAGE_MS - 1000);
    await askForCheck();
    await pass(LATEST_MESSAGE_MS - 1);
    expect(shown()).toContain("You're on the latest");
    await pass(1);
    expect(shown()).toBeNull();
  });

  test('a failed check stays until the user closes it', async () => {
    await mountCard([null, new Error('error sending request for url (https://h/latest.json)')]);
    await askForCheck();
    await pass(10 * LATEST_MESSAGE_MS);
    expect(shown()).toContain("Couldn't reach the update server");
  });
});
