import { describe, expect, test } from 'vitest';
import type { DecodedText } from '../../src/bridge/commands/records';
import { HEX_DUMP_BYTES, hexDump } from '../../src/documents/hex_dump';
import { looksBinary, readDocumentText, type TextReaderDeps } from '../../src/documents/text_reader';
import { translate } from '../../src/i18n/translate';

const t = translate('en');

function answer<T>(value: T | Error | undefined): Promise<T> {
  if (value === undefined) return Promise.reject(new Error('unset'));
  if (value instanceof Error) return Promise.reject(value);
  return Promise.resolve(value);
}

const reader = (answers: { utf8?: string | Error; decoded?: DecodedText | Error; head?: Uint8Array | Error }): TextReaderDeps => ({
  readTextFile: () => answer(answers.utf8),
  readTextFileDecoded: () => answer(answers.decoded),
  readFileHead: () => answer(answers.head).then((bytes) => ({ bytes, totalBytes: bytes.length })),
});

describe('text reader', () => {
  test.each([
    ['UTF-8 as it is', { utf8: 'héllo' }, { text: 'héllo', encoding: 'UTF-8', shown: 'héllo' }],
    ['decoded when not UTF-8', { utf8: new Error('stream did not contain valid UTF-8'), decoded: { content: '你好', encoding: 'GB18030' } }, { text: '你好', encoding: 'GB18030', shown: '你好' }],
    ['an empty decoded text is still text', { utf8: new Error('bad'), decoded: { content: '', encoding: 'UTF-16LE' } }, { text: '', encoding: 'UTF-16LE', shown: '' }],
  ] as const)('%s', async (_name, answers, expected) => {
    await expect(readDocumentText('/a.txt', reader(answers), t)).resolves.toEqual(expected);
  });

  test.each([
    ['the head holds no NUL', Uint8Array.from([0xc3, 0x28, 0x41])],
    ['the head cannot be read', new Error('no asset')],
    ['the NUL lies beyond the first 8,000 bytes', Uint8Array.from({ length: 8_001 }, (_, i) => (i === 8_000 ? 0 : 0x41))],
  ])('when both reads fail and %s, the first error stands', async (_name, head) => {
    const deps = reader({ utf8: new Error('first'), decoded: new Error('second'), head });
    await expect(readDocumentText('/a.txt', deps, t)).rejects.toThrow('first');
  });

  test('when both reads fail and the head holds a NUL, the file shows as a hex dump', async () => {
    const head = Uint8Array.from([0x7f, 0x45, 0x4c, 0x46, 0x02, 0x00]);
    const deps = reader({ utf8: new Error('stream did not contain valid UTF-8'), decoded: new Error('binary'), head });
    const dump = '00000000  7f 45 4c 46 02 00' + ' '.repeat(33) + '|.ELF..|';
    await expect(readDocumentText('/prog.log', deps, t)).resolves.toEqual({ text: dump, encoding: 'binary', shown: dump });
  });

  test('binary-looking text becomes a hex dump of the file head', async () => {
    const head = Uint8Array.from([0x41, 0x00, 0x42]);
    await expect(readDocumentText('/a.log', reader({ utf8: 'A\0B', head }), t)).resolves.toEqual({
      text: 'A\0B',
      encoding: 'binary',
      shown: '00000000  41 00 42' + ' '.repeat(42) + '|A.B|',
    });
    // Without the asset read, the text's own UTF-8 bytes are dumped.
    const fallback = await readDocumentText('/a.log', reader({ utf8: 'A\0B', head: new Error('no asset') }), t);
    expect(fallback.shown).toBe('00000000  41 00 42' + ' '.repeat(42) + '|A.B|');
  });

  test.each([
    ['plain text', 'line one\n\tline two\r\n\f\x1b[0m', false],
    ['NUL in the first 8,000 characters', 'a\0b', true],
    ['NUL only after 8,000 characters', 'a'.repeat(8000) + '\0', false],
    ['more than 30 % control characters', '\x01\x02\x03abcdef', true],
    ['exactly 30 % control characters', '\x01\x02\x03abcdefg', false],
    ['DEL counts as control', '\x7f\x7fab', true],
    ['empty', '', false],
  ])('looks binary: %s', (_name, text, binary) => {
    expect(looksBinary(text)).toBe(binary);
  });
});

describe('hex dump', () => {
  test('sixteen bytes a line in two groups of eight, then the printable bytes', () => {
    const bytes = Uint8Array.from({ length: 20 }, (_, i) => 0x30 + i);
    expect(hexDump(bytes, 20, t).split('\n')).toEqual([
      '00000000  30 31 32 33 34 35 36 37  38 39 3a 3b 3c 3d 3e 3f  |0123456789:;<=>?|',
      '00000010  40 41 42 43' + ' '.repeat(39) + '|@ABC|',
    ]);
  });

  test('a longer file shows its first 64 KiB and says how long it is', () => {
    const lines = hexDump(new Uint8Array(HEX_DUMP_BYTES + 10), 70_000, translate('zh')).split('\n');
    expect(lines).toHaveLength(HEX_DUMP_BYTES / 16 + 1);
    expect(lines.at(-2)).toMatch(/^0000fff0  00/);
    expect(lines.at(-1)).toBe('…（只显示前 64 KB，共 70000 字节）');
    expect(hexDump(new Uint8Array(HEX_DUMP_BYTES), 70_000, t).split('\n').at(-1)).toBe('… (showing the first 64 KB of 70000 bytes)');
  });
});
