import { extensionOf } from './paths';

export type DocumentPlatform = 'mac' | 'windows' | 'linux';

export interface HostFacts {
  userAgent: string;
  platform: string;
  maxTouchPoints: number;
}

export function hostFacts(): HostFacts {
  const nav = globalThis.navigator;
  return { userAgent: nav?.userAgent ?? '', platform: nav?.platform ?? '', maxTouchPoints: nav?.maxTouchPoints ?? 0 };
}

export function isWindowsHost({ userAgent, platform }: HostFacts): boolean {
  return /windows|win64|win32/i.test(`${userAgent} ${platform}`);
}

export function isAppleDesktopHost({ platform }: HostFacts): boolean {
  return /Mac|iPhone|iPad/.test(platform);
}

export function isTouchAppleDevice(facts: HostFacts, insideWindowsWebView: boolean): boolean {
  if (insideWindowsWebView) return false;
  return /iPhone|iPad|iPod/.test(facts.userAgent) || (/Macintosh/.test(facts.userAgent) && facts.maxTouchPoints > 1);
}

const WINDOWS_DECODED_EXTENSIONS = new Set(['heic', 'heif', 'tif', 'tiff']);

export function needsWindowsImageDecoder(facts: HostFacts, path: string): boolean {
  return isWindowsHost(facts) && WINDOWS_DECODED_EXTENSIONS.has(extensionOf(path));
}

// Outside the application (a plain browser) the page behaves as on "mac".
export function pagePlatform(facts: HostFacts, insideApplication: boolean): DocumentPlatform {
  if (!insideApplication) return 'mac';
  if (isWindowsHost(facts)) return 'windows';
  return /Linux/.test(facts.userAgent) ? 'linux' : 'mac';
}
