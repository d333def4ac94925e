// Which targets the save-as menu offers for each kind of document, in menu order.
import type { FileKind } from '../documents/file_kind';
import type { I18nKey } from '../i18n/dictionary';
import type { Lookup } from '../i18n/translate';

export interface SaveAsTarget {
  ext: string;
  label: string;
}

// The same file copied byte for byte, offered when a kind has no targets of its own.
export const SAVE_COPY = '__copy__';

interface MatrixRow {
  kind: FileKind;
  // Source extensions the row is for; absent: any extension not taken by an earlier row.
  sources?: readonly string[];
  targets: ReadonlyArray<readonly [string, I18nKey]>;
}

// First matching row wins.
const MATRIX: readonly MatrixRow[] = [
  { kind: 'markdown', sources: ['txt', 'text'], targets: [['txt', 't_txt'], ['md', 't_md'], ['html', 't_html'], ['docx', 't_word'], ['pdf', 't_pdfShot']] },
  { kind: 'markdown', targets: [['md', 't_md'], ['html', 't_html'], ['docx', 't_word'], ['txt', 't_txt'], ['pdf', 't_pdfShot']] },
  { kind: 'html', targets: [['html', 't_html'], ['md', 't_md'], ['docx', 't_word'], ['txt', 't_txt'], ['pdf', 't_pdfShot']] },
  { kind: 'docx', targets: [['docx', 't_docxCopy'], ['html', 't_html'], ['md', 't_mdForDoc'], ['txt', 't_txt'], ['pdf', 't_pdfShot']] },
  { kind: 'sheet', targets: [['xlsx', 't_xlsxCopy'], ['csv', 't_csv'], ['json', 't_json'], ['pdf', 't_pdfShot']] },
  { kind: 'pptx', targets: [['pptx', 't_pptxCopy']] },
  { kind: 'cad', sources: ['dxf'], targets: [['dxf', 't_dxfEdited'], ['pdf', 't_pdfVector']] },
  { kind: 'cad', targets: [['dwg', 't_dwgEdited'], ['pdf', 't_pdfVector']] },
  { kind: 'pdf', targets: [['txt', 't_txt'], ['md', 't_mdExtract'], ['zip', 't_pngEachZip']] },
  { kind: 'image', targets: [['png', 't_png'], ['jpg', 't_jpg'], ['pdf', 't_pdf']] },
  { kind: 'heic', targets: [['jpg', 't_jpg'], ['png', 't_png'], ['pdf', 't_pdf']] },
  { kind: 'text', sources: ['csv', 'tsv'], targets: [['csv', 't_csv'], ['xlsx', 't_excel'], ['html', 't_htmlTable'], ['json', 't_json']] },
  { kind: 'text', sources: ['json'], targets: [['json', 't_jsonCopy'], ['csv', 't_csv'], ['xlsx', 't_excel'], ['yaml', 't_yaml']] },
  { kind: 'text', targets: [['txt', 't_txt']] },
];

// The targets of a kind of document with this source extension (lower case; "" for a new
// document, which counts as Markdown).
export function saveAsTargets(kind: FileKind, sourceExtension: string, t: Lookup): SaveAsTarget[] {
  const row = MATRIX.find((entry) => entry.kind === kind && (!entry.sources || entry.sources.includes(sourceExtension)));
  return row ? row.targets.map(([ext, key]) => ({ ext, label: t(key) })) : [];
}

// The save-as menu: the kind's targets, else the same-format copy of an open file; nothing
// when there is nothing to save.
export function saveAsMenu(source: { kind: FileKind; extension: string; fileOpen: boolean } | null, t: Lookup): SaveAsTarget[] {
  if (!source) return [];
  const targets = saveAsTargets(source.kind, source.extension, t);
  if (targets.length > 0 || !source.fileOpen) return targets;
  return [{ ext: SAVE_COPY, label: t('saveCopySameFormat') }];
}
