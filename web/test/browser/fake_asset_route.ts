import type { BrowserContext, Route } from 'playwright-core';
import { FAKE_ASSET_PATH } from '../../src/bridge/fake/fake_assets';
import type { FakeBridge } from '../../src/bridge/fake/fake_bridge';
import { answerHeaders, planAnswer, type RangeBehaviour } from '../support/range_answer';

export interface FakeAssetServing {
  // How the asset answers behave; 'ranges' is the real asset scheme's way.
  behaviour: RangeBehaviour;
}

// Answers the fake bridge's asset URLs from the in-memory files of the page that asks
// (requests from workers have no frame: the newest page answers them).
export async function routeFakeAssets(context: BrowserContext): Promise<FakeAssetServing> {
  const serving: FakeAssetServing = { behaviour: 'ranges' };
  const requestsPerPath = new Map<string, number>();
  await context.route(`**${FAKE_ASSET_PATH}**`, async (route: Route) => {
    const request = route.request();
    const path = decodeURIComponent(new URL(request.url()).pathname.slice(FAKE_ASSET_PATH.length));
    let page;
    try {
      page = request.frame().page();
    } catch {
      page = context.pages().at(-1);
    }
    const base64 = await page?.evaluate((file) => {
      const fs = (window as unknown as { __TIRU_FAKE_BRIDGE__?: FakeBridge }).__TIRU_FAKE_BRIDGE__?.core.fs;
      if (!fs?.isFile(file)) return null;
      let text = '';
      for (const byte of fs.readFile(file)) text += String.fromCharCode(byte);
      return btoa(text);
    }, path);
    if (base64 === null || base64 === undefined) {
      await route.fulfill({ status: 404 });
      return;
    }
    const file = Buffer.from(base64, 'base64');
    const number = requestsPerPath.get(path) ?? 0;
    requestsPerPath.set(path, number + 1);
    const answer = planAnswer(serving.behaviour, await request.headerValue('range') ?? undefined, file.length, number);
    const body = answer.status === 200 ? file : answer.status === 206 ? file.subarray(answer.start, answer.end) : Buffer.alloc(0);
    await route.fulfill({ status: answer.status, headers: answerHeaders(answer, file.length), body });
  });
  return {
    get behaviour() {
      return serving.behaviour;
    },
    set behaviour(value) {
      serving.behaviour = value;
      requestsPerPath.clear();
    },
  };
}
