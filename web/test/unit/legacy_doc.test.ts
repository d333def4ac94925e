import { describe, expect, test } from 'vitest';
import { extractLegacyWordText, LEGACY_DOC_ERRORS } from '../../src/views/docx/legacy_doc';
import { brokenChains, damagedCopies } from '../support/damaged_files';
import { compoundFileOf, legacyDoc, type DocOptions } from '../support/legacy_doc_files';

const compressed = (text: string | number[]) => ({ text, compressed: true });
const utf16 = (text: string) => ({ text, compressed: false });

function read(bytes: Uint8Array): string {
  try {
    return extractLegacyWordText(bytes);
  } catch (error) {
    return `error: ${(error as Error).message}`;
  }
}

describe('legacy Word text', () => {
  test.each<[string, DocOptions, string]>([
    ['a "1Table" file', { pieces: [compressed('Hello\r')] }, 'Hello\n'],
    ['a "0Table" file reads the same', { pieces: [compressed('Hello\r')], tableName: '0Table' }, 'Hello\n'],
    ['several Prc before the piece table', { pieces: [compressed('Hello\r')], prcBefore: 3 }, 'Hello\n'],
    ['compressed and UTF-16 pieces interleaved', { pieces: [compressed('one '), utf16('двa '), compressed('three '), utf16('四\r')] }, 'one двa three 四\n'],
    ['text past ccpText is never returned', { pieces: [compressed('Body\r'), utf16('footnote\r')], ccpText: 5 }, 'Body\n'],
    ['ccpText cuts inside a piece', { pieces: [compressed('Body text')], ccpText: 4 }, 'Body'],
    ['a two-cell table row', { pieces: [compressed('a\x07b\x07\x07\r')] }, 'a\tb\n'],
    ['0x92 is a right quotation mark, 0x81 is dropped', { pieces: [compressed([0x49, 0x92, 0x6d, 0x81, 0x21])] }, 'I\u2019m!'],
    ['line breaks, field marks and page breaks', { pieces: [compressed('a\x0bb\x13 HYPERLINK x \x14link\x15\x0c')] }, 'a\nb HYPERLINK x link'],
    ['pieces past the stream give shorter text', { pieces: [compressed('gone'), compressed(' also')], fcShift: 1_000_000 }, ''],
    ['a negative character step skips its piece', { pieces: [compressed('aa'), compressed('bb'), compressed('cc')], cps: [0, 2, -5, 6] }, 'aacc'],
  ])('%s', (_name, options, expected) => {
    expect(read(legacyDoc(options))).toBe(expected);
  });

  const hello = [compressed('Hello')];
  test.each<[string, Uint8Array, string]>([
    ['a compound file without WordDocument', compoundFileOf({ Workbook: new Uint8Array(600) }), LEGACY_DOC_ERRORS.notWord],
    ['a wrong wIdent', legacyDoc({ pieces: hello, wIdent: 0x1234 }), LEGACY_DOC_ERRORS.notBinary],
    ['an encrypted document', legacyDoc({ pieces: hello, encrypted: true }), LEGACY_DOC_ERRORS.encrypted],
    ['a missing table stream', legacyDoc({ pieces: hello, storeTableAs: '0Table' }), '缺 1Table 流'],
    ['an empty CLX', legacyDoc({ pieces: hello, lcbClx: 0 }), LEGACY_DOC_ERRORS.clxOutOfRange],
    ['a CLX past the table stream', legacyDoc({ pieces: hello, fcClx: 100_000 }), LEGACY_DOC_ERRORS.clxOutOfRange],
    ['a CLX entry of an unknown kind', legacyDoc({ pieces: hello, clx: [0x05, 0, 0, 0] }), LEGACY_DOC_ERRORS.clxMalformed],
    ['a CLX of Prc entries only', legacyDoc({ pieces: hello, clx: [0x01, 1, 0, 9, 0x01, 0, 0] }), LEGACY_DOC_ERRORS.noPieceTable],
    ['a Prc running past lcbClx', legacyDoc({ pieces: hello, clx: [0x01, 200, 0, 0x02, 0, 0, 0, 0] }), LEGACY_DOC_ERRORS.noPieceTable],
    ['an empty piece table', legacyDoc({ pieces: hello, clx: [0x02, 4, 0, 0, 0, 0, 0, 0, 0] }), LEGACY_DOC_ERRORS.emptyPieceTable],
  ])('%s fails', (_name, bytes, text) => {
    expect(read(bytes)).toBe(`error: ${text}`);
  });

  test('damaged files give an error text or shorter text, never another exception, quickly', { timeout: 20_000 }, () => {
    const file = legacyDoc({ pieces: [compressed('Some body text\r'.repeat(100)), utf16('more text\r'.repeat(100))] });
    const full = read(file);
    const known = new Set<string>(Object.values(LEGACY_DOC_ERRORS).filter((v) => typeof v === 'string'));
    const damaged = [...damagedCopies(file), ...brokenChains(file)];
    for (const bytes of damaged) {
      const answer = read(bytes);
      if (answer.startsWith('error: ')) expect(known.has(answer.slice(7)) || /^缺 .Table 流$/.test(answer.slice(7))).toBe(true);
      else expect(full.startsWith(answer) || answer.length <= full.length).toBe(true);
    }
  });
});
