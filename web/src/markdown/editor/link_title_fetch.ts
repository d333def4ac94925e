// A linked page's title for the link's text, or the host name when the page does not give
// one in time. The fetcher is passed in: the page itself cannot read other sites.
import { hostLabel } from './link_rules.ts';
import { hasControlCharacter } from './image_sources.ts';

export interface FetchedPage {
  status: number;
  contentType: string | null;
  body: string;
}

export type PageFetcher = (address: string, signal: AbortSignal) => Promise<FetchedPage>;

export type LinkTitle = { label: string; source: 'title' | 'fallback' } | { cancelled: true };

export const TITLE_TIMEOUT_MS = 3500;
const MAX_BODY_CHARACTERS = 512_000;
const MAX_TITLE_CHARACTERS = 160;

class TitleFailure extends Error {}

function titleOf(page: FetchedPage): string {
  if (page.status < 200 || page.status > 299) throw new TitleFailure(`HTTP ${page.status}`);
  if (page.contentType !== null && !/html|xhtml/i.test(page.contentType)) throw new TitleFailure('not html');
  const document = new DOMParser().parseFromString(page.body.slice(0, MAX_BODY_CHARACTERS), 'text/html');
  const title = Array.from(document.getElementsByTagName('title'))[0]?.textContent ?? '';
  if (title.trim() === '') throw new TitleFailure('missing title');
  return title.replace(/\s+/g, ' ').trim().slice(0, MAX_TITLE_CHARACTERS);
}

// Abandons the fetch after the time limit; `cancel` (the picker closing) ends it silently.
export async function fetchLinkTitle(address: string, fetcher: PageFetcher, cancel: AbortSignal, timeoutMs = TITLE_TIMEOUT_MS): Promise<LinkTitle> {
  const controller = new AbortController();
  const stop = () => controller.abort();
  cancel.addEventListener('abort', stop);
  let timer = 0 as unknown as ReturnType<typeof setTimeout>;
  const timeout = new Promise<never>((_resolve, reject) => {
    timer = setTimeout(() => {
      controller.abort();
      reject(new TitleFailure('timed out'));
    }, timeoutMs);
  });
  try {
    const title = titleOf(await Promise.race([fetcher(address, controller.signal), timeout]));
    if (cancel.aborted) return { cancelled: true };
    return title === '' || hasControlCharacter(title) ? { label: hostLabel(address), source: 'fallback' } : { label: title, source: 'title' };
  } catch {
    return cancel.aborted ? { cancelled: true } : { label: hostLabel(address), source: 'fallback' };
  } finally {
    clearTimeout(timer);
    cancel.removeEventListener('abort', stop);
  }
}
