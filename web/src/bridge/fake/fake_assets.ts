// Without the program there is no asset scheme: the fake serves local files under this
// path of the page's own origin, and the browser-test harness answers it from the fake's
// in-memory files, Range requests included.
export const FAKE_ASSET_PATH = '/__fake_asset/';

export function fakeAssetUrl(path: string): string {
  return `${location.origin}${FAKE_ASSET_PATH}${encodeURIComponent(path)}`;
}
