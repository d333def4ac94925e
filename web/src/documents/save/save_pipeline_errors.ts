// Native failures of a save in words a user can act on; the code stays at the end.

type InLanguage = (chinese: string, english: string) => string;

const READ_ONLY = /^(ATOMIC_READONLY_SOURCE|replace-readonly)|\(os error (13|30)\)/;
const MISSING = /\(os error 2\)/;

export function saveErrorText(error: string, text: InLanguage): string {
  let reason: string | null = null;
  if (READ_ONLY.test(error)) {
    reason = text('文件是只读的，没有写入。改动仍在编辑器和本地草稿里，可以另存一份。', 'The file is read-only and was not written. Your changes are still in the editor and the local draft; you can save a copy.');
  } else if (MISSING.test(error)) {
    reason = text('文件已被移走或删除，没有写入。改动仍在编辑器和本地草稿里，可以另存一份。', 'The file was moved or deleted and was not written. Your changes are still in the editor and the local draft; you can save a copy.');
  }
  return reason ? `${reason} (${error})` : error;
}
