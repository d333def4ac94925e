// System errors as the native side words them: "{description} (os error {number})".

const descriptions = {
  2: 'No such file or directory',
  13: 'Permission denied',
  17: 'File exists',
  18: 'Invalid cross-device link',
  20: 'Not a directory',
  21: 'Is a directory',
  22: 'Invalid argument',
  39: 'Directory not empty',
} as const;

export type Errno = keyof typeof descriptions;

export const ENOENT = 2;
export const EEXIST = 17;
export const ENOTDIR = 20;
export const EISDIR = 21;
export const EINVAL = 22;
export const ENOTEMPTY = 39;

// Also the text a test injects to stand for a system failure.
export function osErrorText(errno: Errno): string {
  return `${descriptions[errno]} (os error ${errno})`;
}

export class OsError extends Error {
  constructor(readonly errno: Errno) {
    super(osErrorText(errno));
  }
}

// A command's failure: its message is the error string the page receives.
export class CommandError extends Error {}

// Runs `body`; a system error becomes a command failure with `prefix` before its text.
export function orFail<T>(prefix: string, body: () => T): T {
  try {
    return body();
  } catch (error) {
    if (error instanceof OsError) throw new CommandError(prefix + error.message);
    throw error;
  }
}
