import { describe, expect, test } from 'vitest';
import { copyHelps, openFailureText, saveFailureText } from '../../src/documents/failure_text';
import { translate } from '../../src/i18n/translate';

const en = translate('en');
const zh = translate('zh');

describe('failures in words for people', () => {
  test.each([
    ['Permission denied (os error 13)', 'You don\'t have permission to read “a.md”. Allow reading it in the system, then open it again. (os error 13)'],
    ['File too large (os error 27)', '“a.md” is too large to open. (os error 27)'],
    ['not a regular file', '“a.md” is not a regular file (it may be a device or a pipe), so it can\'t be opened.'],
    ['stream did not contain valid UTF-8', 'The text encoding of “a.md” could not be recognised, so it can\'t be opened.'],
  ])('open: %s', (error, text) => {
    expect(openFailureText('/docs/a.md', error, en)).toBe(text);
  });

  test.each([
    ['ATOMIC_READONLY_SOURCE', '“a.md” is read-only and was not written. Your changes are still in the editor and the local draft; you can save a copy. (ATOMIC_READONLY_SOURCE)', true],
    ['SOURCE_READ:No such file or directory (os error 2)', '“a.md” was moved or deleted and was not written. Your changes are still in the editor and the local draft; you can save a copy. (SOURCE_READ, os error 2)', true],
    ['ATOMIC_TEMP_CREATE:Permission denied (os error 13)', 'You don\'t have permission to write “a.md”, so it was not written. Your changes are still in the editor and the local draft; you can save a copy. (ATOMIC_TEMP_CREATE, os error 13)', true],
    ['ATOMIC_TEMP_WRITE:No space left on device (os error 28)', 'The disk is full, so “a.md” was not written. Your changes are still in the editor and the local draft; free some space and save again. (ATOMIC_TEMP_WRITE, os error 28)', false],
    ['SNAPSHOT_WRITE:Input/output error (os error 5)', '“a.md” was not written. Your changes are still in the editor and the local draft. (SNAPSHOT_WRITE, os error 5)', false],
    // The page's own texts are already sentences.
    ['The local draft is not protected yet', 'The local draft is not protected yet', false],
  ])('save: %s', (error, text, copy) => {
    expect(saveFailureText('/docs/a.md', error, en)).toBe(text);
    expect(copyHelps(error)).toBe(copy);
  });

  test('the Chinese interface words them in Chinese and keeps only the code from the system text', () => {
    expect(openFailureText('/docs/资料', 'Is a directory (os error 21)', zh)).toBe('「资料」是文件夹，不是文件。请打开文件夹里的某个文件。（os error 21）');
    expect(saveFailureText('/docs/a.md', 'replace-readonly', zh)).toBe('「a.md」是只读的，没有写入。改动仍在编辑器和本地草稿里，可以保存一份副本。（replace-readonly）');
  });
});
