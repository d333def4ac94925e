import { describe, expect, test } from 'vitest';
import { SAVE_COPY, saveAsMenu, saveAsTargets } from '../../../src/conversion/save_as_matrix';
import type { FileKind } from '../../../src/documents/file_kind';
import { translate } from '../../../src/i18n/translate';

const zh = translate('zh');
const en = translate('en');
const extensions = (kind: FileKind, source: string) => saveAsTargets(kind, source, zh).map((target) => target.ext);

describe('saveAsTargets', () => {
  test.each<[FileKind, string, string[]]>([
    ['markdown', 'txt', ['txt', 'md', 'html', 'docx', 'pdf']],
    ['markdown', 'text', ['txt', 'md', 'html', 'docx', 'pdf']],
    ['markdown', 'md', ['md', 'html', 'docx', 'txt', 'pdf']],
    ['markdown', '', ['md', 'html', 'docx', 'txt', 'pdf']],
    ['html', 'htm', ['html', 'md', 'docx', 'txt', 'pdf']],
    ['docx', 'docx', ['docx', 'html', 'md', 'txt', 'pdf']],
    ['sheet', 'xlsx', ['xlsx', 'csv', 'json', 'pdf']],
    ['pptx', 'pptx', ['pptx']],
    ['cad', 'dxf', ['dxf', 'pdf']],
    ['cad', 'dwg', ['dwg', 'pdf']],
    ['pdf', 'pdf', ['txt', 'md', 'zip']],
    ['image', 'png', ['png', 'jpg', 'pdf']],
    ['heic', 'heic', ['jpg', 'png', 'pdf']],
    ['text', 'csv', ['csv', 'xlsx', 'html', 'json']],
    ['text', 'tsv', ['csv', 'xlsx', 'html', 'json']],
    ['text', 'json', ['json', 'csv', 'xlsx', 'yaml']],
    ['text', 'py', ['txt']],
    ['archive', 'zip', []],
    ['model3d', 'glb', []],
    ['react', 'tsx', []],
  ])('%s from .%s', (kind, source, expected) => {
    expect(extensions(kind, source)).toEqual(expected);
  });

  test('labels follow the language', () => {
    expect(saveAsTargets('docx', 'docx', zh).map((target) => target.label)).toEqual(['Word(.docx) 另存一份', 'HTML', 'Markdown（文字为主合适）', '纯文本', 'PDF（截图式）']);
    expect(saveAsTargets('cad', 'dwg', en).map((target) => target.label)).toEqual(['DWG copy (with text edits)', 'PDF (vector)']);
  });
});

describe('saveAsMenu', () => {
  test('a kind without targets offers the same-format copy of the open file', () => {
    expect(saveAsMenu({ kind: 'archive', extension: 'zip', fileOpen: true }, en)).toEqual([{ ext: SAVE_COPY, label: 'Save copy (same format)' }]);
  });

  test('a new document offers the Markdown targets; nothing to save offers nothing', () => {
    expect(saveAsMenu({ kind: 'markdown', extension: '', fileOpen: false }, zh).map((target) => target.ext)).toEqual(['md', 'html', 'docx', 'txt', 'pdf']);
    expect(saveAsMenu(null, zh)).toEqual([]);
  });
});
