import type { I18nKey } from '../i18n/dictionary';

export type FileKind =
  | 'markdown' | 'html' | 'react' | 'pdf' | 'epub' | 'archive' | 'xmind' | 'skp' | 'blend' | 'rhino'
  | 'grasshopper' | 'cad' | 'model3d' | 'docx' | 'pptx' | 'sheet' | 'image' | 'heic' | 'cdr' | 'psd'
  | 'raw' | 'video' | 'audio' | 'text' | 'unknown';

export interface FileKindRow {
  kind: FileKind;
  extensions: readonly string[];
  labelKey: I18nKey;
}

// Looked up in this order; the first row that holds the extension wins.
export const FileKindTable: readonly FileKindRow[] = [
  { kind: 'markdown', extensions: ['md', 'markdown', 'txt', 'text'], labelKey: 'fmtMarkdown' },
  { kind: 'html', extensions: ['html', 'htm'], labelKey: 'fmtHtml' },
  { kind: 'react', extensions: ['tsx', 'jsx'], labelKey: 'fmtReact' },
  { kind: 'pdf', extensions: ['pdf', 'ai'], labelKey: 'fmtPdf' },
  { kind: 'epub', extensions: ['epub'], labelKey: 'fmtEpub' },
  { kind: 'archive', extensions: ['zip', 'tar', 'gz', 'tgz'], labelKey: 'fmtArchive' },
  { kind: 'xmind', extensions: ['xmind'], labelKey: 'fmtXmind' },
  { kind: 'skp', extensions: ['skp'], labelKey: 'fmtSkp' },
  { kind: 'blend', extensions: ['blend'], labelKey: 'fmtBlend' },
  { kind: 'rhino', extensions: ['3dm'], labelKey: 'fmtRhino' },
  { kind: 'grasshopper', extensions: ['gh'], labelKey: 'fmtGrasshopper' },
  { kind: 'cad', extensions: ['dwg', 'dxf'], labelKey: 'fmtCad' },
  { kind: 'model3d', extensions: ['glb', 'gltf', 'obj', 'stl', 'ply', 'step', 'stp'], labelKey: 'fmtModel3d' },
  { kind: 'docx', extensions: ['docx', 'doc'], labelKey: 'fmtDocx' },
  { kind: 'pptx', extensions: ['pptx', 'ppt'], labelKey: 'fmtPptx' },
  { kind: 'sheet', extensions: ['xlsx', 'xls', 'xlsm'], labelKey: 'fmtSheet' },
  { kind: 'image', extensions: ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'tif', 'tiff', 'ico'], labelKey: 'fmtImage' },
  { kind: 'heic', extensions: ['heic', 'heif'], labelKey: 'fmtHeic' },
  { kind: 'cdr', extensions: ['cdr'], labelKey: 'fmtCdr' },
  { kind: 'psd', extensions: ['psd'], labelKey: 'fmtPsd' },
  {
    kind: 'raw',
    extensions: [
      'cr2', 'cr3', 'crw', 'nef', 'nrw', 'arw', 'srf', 'sr2', 'dng', 'orf', 'rw2', 'raw',
      'raf', 'pef', 'srw', 'rwl', 'x3f', '3fr', 'fff', 'iiq', 'erf', 'mrw', 'dcr', 'kdc',
    ],
    labelKey: 'fmtRaw',
  },
  { kind: 'video', extensions: ['mp4', 'mov', 'webm', 'm4v'], labelKey: 'fmtVideo' },
  { kind: 'audio', extensions: ['wav', 'mp3', 'm4a', 'aac', 'flac', 'ogg', 'oga', 'opus'], labelKey: 'fmtAudio' },
];

// Source code and configuration text ("jsx" and "tsx" are taken by the table first).
export const TEXT_EXTENSIONS: ReadonlySet<string> = new Set([
  'json', 'jsonl', 'ndjson', 'csv', 'tsv', 'xml', 'yaml', 'yml', 'toml', 'ini', 'conf', 'cfg', 'env', 'log',
  'properties', 'plist', 'graphql', 'gql', 'proto', 'diff', 'patch', 'js', 'mjs', 'cjs', 'jsx', 'ts', 'tsx',
  'py', 'rb', 'rs', 'go', 'java', 'kt', 'kts', 'c', 'h', 'cpp', 'cc', 'cxx', 'hpp', 'cs', 'php', 'swift', 'm',
  'mm', 'css', 'scss', 'sass', 'less', 'sh', 'bash', 'zsh', 'fish', 'sql', 'lua', 'r', 'pl', 'pm', 'dart', 'vue',
  'svelte', 'scala', 'clj', 'ex', 'exs', 'erl', 'hs', 'ml', 'jl', 'nim', 'zig', 'gradle', 'cmake', 'makefile',
  'dockerfile', 'gitignore', 'gitattributes', 'editorconfig', 'tex', 'bib', 'rst', 'adoc', 'org',
]);

const kindOfExtension = new Map<string, FileKind>();
for (const row of FileKindTable) {
  for (const extension of row.extensions) if (!kindOfExtension.has(extension)) kindOfExtension.set(extension, row.kind);
}

const UNKNOWN_LABEL: I18nKey = 'fmtUnknown';
const TEXT_LABEL: I18nKey = 'fmtText';

// The kind by the last "."-piece of the whole string: a bare "Makefile" is text, "/src/Makefile" is not.
export function fileKind(pathOrName: string): FileKind {
  const piece = pathOrName.slice(pathOrName.lastIndexOf('.') + 1).toLowerCase();
  return kindOfExtension.get(piece) ?? (TEXT_EXTENSIONS.has(piece) ? 'text' : 'unknown');
}

export function fileKindLabelKey(kind: FileKind): I18nKey {
  if (kind === 'text') return TEXT_LABEL;
  return FileKindTable.find((row) => row.kind === kind)?.labelKey ?? UNKNOWN_LABEL;
}
