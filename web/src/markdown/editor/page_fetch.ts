// A linked page for its title, fetched by the program: the page itself cannot read other sites,
// and only the program sees where a host name leads (it refuses this machine and local networks
// on every hop). Addresses that can never pass are refused here without a call.
import { fetchLinkPage } from '../../bridge/commands';
import type { FetchedPage } from './link_title_fetch.ts';

// Host names as the URL parser writes them (IPv4-mapped addresses in hexadecimal).
const LOCAL_HOST = /^(?:localhost|.*\.localhost|127(?:\.\d+){3}|0\.0\.0\.0|169\.254(?:\.\d+){2}|\[(?:::1?|fe[89ab][0-9a-f]*:[^\]]*|::ffff:(?:7f[0-9a-f]{2}|a9fe):[0-9a-f]+)\])$/i;

export function isLocalHost(hostname: string): boolean {
  return LOCAL_HOST.test(hostname);
}

// The program's request cannot be stopped; an abort only stops waiting for it.
function untilAborted(signal: AbortSignal): Promise<never> {
  return new Promise((_resolve, reject) => {
    if (signal.aborted) reject(new Error('aborted'));
    signal.addEventListener('abort', () => reject(new Error('aborted')), { once: true });
  });
}

export async function fetchThroughProgram(address: string, signal: AbortSignal): Promise<FetchedPage> {
  const url = new URL(address);
  if ((url.protocol !== 'http:' && url.protocol !== 'https:') || url.username || url.password || isLocalHost(url.hostname)) throw new Error('refused address');
  return Promise.race([fetchLinkPage(url.href), untilAborted(signal)]);
}
