// The notices of the open-source components, as the build writes them beside the page.

export interface NoticeComponent {
  name: string;
  version: string;
  license: string;
  homepage?: string;
  notice?: string;
  text: string;
}

export interface Notices {
  generated: string;
  count: number;
  components: NoticeComponent[];
}

export const NOTICES_JSON = './third-party-notices.json';
export const NOTICES_TEXT = './third-party-notices.txt';
export const OPEN_NOTICES_EVENT = 'velt:openNotices';

const isNotices = (value: unknown): value is Notices =>
  typeof value === 'object' &&
  value !== null &&
  typeof (value as Notices).count === 'number' &&
  Array.isArray((value as Notices).components) &&
  (value as Notices).components.every((entry) => typeof entry?.name === 'string' && typeof entry.license === 'string');

// The notices, or null when the file cannot be fetched or read.
export async function fetchNotices(fetcher: typeof fetch = fetch): Promise<Notices | null> {
  try {
    const response = await fetcher(NOTICES_JSON);
    if (!response.ok) return null;
    const value: unknown = await response.json();
    return isNotices(value) ? value : null;
  } catch {
    return null;
  }
}

// The components whose name or licence holds the trimmed, lower-cased query; all for an empty one.
export function searchNotices(components: readonly NoticeComponent[], query: string): NoticeComponent[] {
  const wanted = query.trim().toLowerCase();
  if (wanted === '') return [...components];
  return components.filter((entry) => entry.name.toLowerCase().includes(wanted) || entry.license.toLowerCase().includes(wanted));
}
