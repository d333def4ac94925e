// A native command fails with one text: a code ("ATOMIC_READONLY_SOURCE", "replace-readonly"),
// a code with a detail ("SOURCE_READ:No such file or directory (os error 2)"), the system's
// text of an error number ("Is a directory (os error 21)") or a plain sentence. The page reads
// it through here once instead of matching the texts where they are shown.

export type CommandFailureReason =
  | 'missing'
  | 'denied'
  | 'read-only'
  | 'folder'
  | 'not-regular'
  | 'too-large'
  | 'disk-full'
  | 'not-utf8'
  | 'other';

export interface CommandFailure {
  // The text as it came from the command.
  text: string;
  // The leading code, without its colon; null when the text starts with none.
  code: string | null;
  // The system's error number of the "(os error N)" ending; null without one.
  osError: number | null;
  reason: CommandFailureReason;
}

const CODE = /^([A-Z][A-Z0-9_]+|[a-z]+(?:-[a-z]+)+)(?::|$)/;
const OS_ERROR = /\(os error (\d+)\)\s*$/;

const BY_OS_ERROR = new Map<number, CommandFailureReason>([
  [1, 'denied'], // EPERM
  [2, 'missing'], // ENOENT
  [13, 'denied'], // EACCES
  [20, 'missing'], // ENOTDIR: a folder on the way is a file now
  [21, 'folder'], // EISDIR
  [27, 'too-large'], // EFBIG
  [28, 'disk-full'], // ENOSPC
  [30, 'read-only'], // EROFS
  [122, 'disk-full'], // EDQUOT
]);

const BY_CODE = new Map<string, CommandFailureReason>([
  ['ATOMIC_READONLY_SOURCE', 'read-only'],
  ['replace-readonly', 'read-only'],
  ['ATOMIC_UNSAFE_FILE_TYPE', 'not-regular'],
  ['replace-not-a-regular-file', 'not-regular'],
  ['NOT_A_FILE', 'not-regular'],
]);

// Whole texts that carry no code.
const BY_TEXT = new Map<string, CommandFailureReason>([
  ['stream did not contain valid UTF-8', 'not-utf8'],
  ['not a regular file', 'not-regular'],
]);

// The text of anything thrown or rejected: a command's failure text, an error's message.
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export function parseCommandError(error: unknown): CommandFailure {
  const text = errorText(error);
  const code = CODE.exec(text)?.[1] ?? null;
  const number = OS_ERROR.exec(text)?.[1];
  const osError = number === undefined ? null : Number(number);
  const reason =
    (code !== null ? BY_CODE.get(code) : undefined) ?? (osError !== null ? BY_OS_ERROR.get(osError) : undefined) ?? BY_TEXT.get(text) ?? 'other';
  return { text, code, osError, reason };
}

// What may follow a sentence for people in brackets: the code and the error number, never
// the system's English wording.
export function failureCode(failure: CommandFailure): string | null {
  const parts = [failure.code, failure.osError === null ? null : `os error ${failure.osError}`].filter((part) => part !== null);
  return parts.length > 0 ? parts.join(', ') : null;
}
