import { describe, expect, test } from 'vitest';
import type { FileKind } from '../../src/documents/file_kind';
import type { TextEncoding } from '../../src/documents/opened_document';
import { initialShellState, type ShellState } from '../../src/documents/shell_state';
import { chooseView, type ViewChoice } from '../../src/views/view_table';

function stateWith(path: string | null, kind: FileKind = 'markdown', patch: Partial<ShellState> = {}, encoding?: TextEncoding): ShellState {
  const document = path
    ? { path, kind, content: 'x', revision: { documentId: `file:${path}`, fingerprint: 'f', generation: 3, requestId: 'open:1' }, ...(encoding ? { encoding } : {}) }
    : null;
  return { ...initialShellState(), zoom: 1.5, editorText: 'text', ...patch, document };
}

const choose = (state: ShellState, windowsDecoder = false): ViewChoice | null =>
  chooseView({ state, language: 'en', needsWindowsDecoder: () => windowsDecoder });

describe('view table', () => {
  test.each([
    ['pdf', '/a.pdf', 'pdf', {}, { view: 'PdfView', key: '/a.pdf@3', zoom: 1.5 }],
    ['html rendered', '/a.html', 'html', { htmlHandBacks: 2 }, { view: 'HtmlView', key: '/a.html@3#2', zoom: 1.5 }],
    ['html while editing', '/a.html', 'html', { htmlEditing: true }, { view: 'HtmlView', zoom: 1 }],
    ['html source', '/a.html', 'html', { htmlSource: '<p>' }, { view: 'HtmlSourceEditor', text: '<p>', editable: true, reportsReady: false }],
    ['docx', '/a.docx', 'docx', {}, { view: 'DocxView', key: '/a.docx@3#source', zoom: 1.5, editable: false }],
    ['sheet while editing', '/a.xlsx', 'sheet', { officeEditing: true }, { view: 'SheetView', zoom: 1, editable: true }],
    ['image', '/a.png', 'image', {}, { view: 'ImageView', zoom: 1.5 }],
    ['heic', '/a.heic', 'heic', {}, { view: 'HeicView' }],
    ['audio gets no zoom', '/a.mp3', 'audio', {}, { view: 'AudioView', zoom: null }],
    ['archive never reports ready', '/a.zip', 'archive', {}, { view: 'ArchiveView', reportsReady: false }],
    ['csv as a table', '/a.csv', 'text', {}, { view: 'CsvTableView', text: 'text', pageZoom: false }],
    ['csv while editing', '/a.csv', 'text', { editing: true }, { view: 'CodeView', editable: true, zoom: 1, pageZoom: true }],
    ['code read-only', '/a.py', 'text', {}, { view: 'CodeView', editable: false, zoom: 1.5, pageZoom: true }],
    ['component preview', '/a.tsx', 'react', {}, { view: 'ReactPreview', text: 'text' }],
    ['component source', '/a.tsx', 'react', { reactSourceMode: true }, { view: 'CodeView', editable: true }],
    ['markdown reading', '/a.md', 'markdown', {}, { view: 'MarkdownReader', text: 'text', pageZoom: true, editable: false }],
    ['markdown editing', '/a.md', 'markdown', { editing: true }, { view: 'BlockEditor', key: '/a.md@3@en', editable: true }],
  ] as const)('%s', (_name, path, kind, patch, expected) => {
    expect(choose(stateWith(path, kind, patch))).toMatchObject(expected);
  });

  test('without a document: the home screen until something is started or typed', () => {
    expect(choose(stateWith(null, 'markdown', { editorText: '' }))).toMatchObject({ view: 'HomeScreen' });
    expect(choose(stateWith(null, 'markdown', { editorText: '', started: true }))).toMatchObject({ view: 'BlockEditor', key: 'new@0@en', reportsReady: false });
    expect(choose(stateWith(null, 'markdown', { editorText: 'typed' }))).toMatchObject({ view: 'BlockEditor', text: 'typed' });
  });

  test('read-only text never edits: a GB18030 csv stays a table and UTF-16 Markdown is read', () => {
    expect(choose(stateWith('/a.csv', 'text', { editing: true }, 'GB18030'))).toMatchObject({ view: 'CsvTableView' });
    expect(choose(stateWith('/a.txt', 'markdown', { editing: true }, 'UTF-16LE'))).toMatchObject({ view: 'MarkdownReader' });
  });

  test('images that need the Windows decoder get its view', () => {
    expect(choose(stateWith('/a.tif', 'image'), true)).toMatchObject({ view: 'WindowsImageView' });
  });

  test('no view while the message slot holds a text', () => {
    expect(choose(stateWith('/a.md', 'markdown', { message: 'broken' }))).toBeNull();
  });
});
