export type UpdateErrorCode = 'UPD-SIGNATURE' | 'UPD-NETWORK' | 'UPD-PACKAGE' | 'UPD-INSTALL';

export const CLASS_TEXT_LIMIT = 220;

// First match wins: a signature fault must never pass for a network one.
const CLASSES: ReadonlyArray<readonly [UpdateErrorCode, RegExp]> = [
  ['UPD-SIGNATURE', /signature|minisign|public key|keyid/],
  ['UPD-NETWORK', /network|request|status|dns|connection|timed? ?out|tls|certificate|response body|decoding|reset|broken pipe|eof/],
  ['UPD-PACKAGE', /zip|archive|binary|format|extract/],
];

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error ?? '');
}

// The code, ": " and the cleaned message, cut to 220 characters.
export function updateClassText(error: unknown): string {
  const cleaned = messageOf(error)
    .replace(/^\s*error:\s*/i, '')
    .replace(/\s+/g, ' ')
    .trim();
  const lower = cleaned.toLowerCase();
  const code = CLASSES.find(([, pattern]) => pattern.test(lower))?.[0] ?? 'UPD-INSTALL';
  return `${code}: ${cleaned || 'unknown error'}`.slice(0, CLASS_TEXT_LIMIT);
}

export const isNetworkFailure = (classText: string) => classText.startsWith('UPD-NETWORK:');

// The code alone: the text before the first ":".
export const classCode = (classText: string) => classText.split(':', 1)[0]!;
