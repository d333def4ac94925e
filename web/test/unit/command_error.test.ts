import { describe, expect, test } from 'vitest';
import { failureCode, parseCommandError } from '../../src/bridge/command_error';

describe('parseCommandError', () => {
  test.each([
    // [native text, code, os error, reason, what may follow in brackets]
    ['ATOMIC_READONLY_SOURCE', 'ATOMIC_READONLY_SOURCE', null, 'read-only', 'ATOMIC_READONLY_SOURCE'],
    ['replace-readonly', 'replace-readonly', null, 'read-only', 'replace-readonly'],
    ['ATOMIC_TEMP_CREATE:Permission denied (os error 13)', 'ATOMIC_TEMP_CREATE', 13, 'denied', 'ATOMIC_TEMP_CREATE, os error 13'],
    ['SOURCE_READ:No such file or directory (os error 2)', 'SOURCE_READ', 2, 'missing', 'SOURCE_READ, os error 2'],
    ['replace-failed: Read-only file system (os error 30)', 'replace-failed', 30, 'read-only', 'replace-failed, os error 30'],
    ['No such file or directory (os error 2)', null, 2, 'missing', 'os error 2'],
    ['Not a directory (os error 20)', null, 20, 'missing', 'os error 20'],
    ['Permission denied (os error 13)', null, 13, 'denied', 'os error 13'],
    ['Operation not permitted (os error 1)', null, 1, 'denied', 'os error 1'],
    ['Is a directory (os error 21)', null, 21, 'folder', 'os error 21'],
    ['File too large (os error 27)', null, 27, 'too-large', 'os error 27'],
    ['No space left on device (os error 28)', null, 28, 'disk-full', 'os error 28'],
    ['Disk quota exceeded (os error 122)', null, 122, 'disk-full', 'os error 122'],
    ['Input/output error (os error 5)', null, 5, 'other', 'os error 5'],
    ['stream did not contain valid UTF-8', null, null, 'not-utf8', null],
    ['not a regular file', null, null, 'not-regular', null],
    ['ATOMIC_UNSAFE_FILE_TYPE', 'ATOMIC_UNSAFE_FILE_TYPE', null, 'not-regular', 'ATOMIC_UNSAFE_FILE_TYPE'],
    ['NOT_A_FILE', 'NOT_A_FILE', null, 'not-regular', 'NOT_A_FILE'],
    ['EXISTS', 'EXISTS', null, 'other', 'EXISTS'],
    ['path contains a NUL character', null, null, 'other', null],
    // Words that look like codes only where they are not.
    ['URL 无路径', null, null, 'other', null],
    ['toString', null, null, 'other', null],
    ['the os error 2 is mentioned here', null, null, 'other', null],
  ])('%s', (text, code, osError, reason, bracket) => {
    const failure = parseCommandError(text);
    expect(failure).toEqual({ text, code, osError, reason });
    expect(failureCode(failure)).toBe(bracket);
  });

  test('errors thrown on the page are read by their message', () => {
    expect(parseCommandError(new Error('Permission denied (os error 13)')).reason).toBe('denied');
    expect(parseCommandError(42).text).toBe('42');
  });
});
