// The page's own request for a linked page: no cookies or credentials, capped in size, and
// never to this machine or the link-local network by a literal address.
import type { FetchedPage } from './link_title_fetch.ts';

const MAX_CHARACTERS = 512_000;
// Host names as the URL parser writes them (IPv4-mapped addresses in hexadecimal).
const LOCAL_HOST = /^(?:localhost|.*\.localhost|127(?:\.\d+){3}|0\.0\.0\.0|169\.254(?:\.\d+){2}|\[(?:::1?|fe[89ab][0-9a-f]*:[^\]]*|::ffff:(?:7f[0-9a-f]{2}|a9fe):[0-9a-f]+)\])$/i;

export function isLocalHost(hostname: string): boolean {
  return LOCAL_HOST.test(hostname);
}

async function readCapped(response: Response): Promise<string> {
  if (!response.body) return (await response.text()).slice(0, MAX_CHARACTERS);
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let text = '';
  while (text.length < MAX_CHARACTERS) {
    const { done, value } = await reader.read();
    if (done) break;
    text += decoder.decode(value, { stream: true });
  }
  await reader.cancel().catch(() => undefined);
  return text.slice(0, MAX_CHARACTERS);
}

export async function fetchFromPage(address: string, signal: AbortSignal): Promise<FetchedPage> {
  const url = new URL(address);
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.username || url.password || isLocalHost(url.hostname)) throw new Error('refused address');
  const response = await fetch(url.href, { credentials: 'omit', redirect: 'follow', referrerPolicy: 'no-referrer', cache: 'no-store', signal });
  if (!/^https?:$/.test(new URL(response.url || url.href).protocol)) throw new Error('refused redirect');
  return { status: response.status, contentType: response.headers.get('content-type'), body: await readCapped(response) };
}
