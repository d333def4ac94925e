// The records that native commands answer, under their field names.

export type Bytes = number[];

export interface MenuLabels {
  file: string;
  view: string;
  edit: string;
  window: string;
  help: string;
  newDoc: string;
  open: string;
  save: string;
  saveAs: string;
  closeFile: string;
  checkUpdate: string;
  toggleEdit: string;
  toggleSource: string;
}

export interface ExtStatus {
  ext: string;
  tiru: boolean;
  current: string | null;
  previous: string | null;
}

export interface GroupStatus {
  id: 'markdown' | 'image' | 'video' | 'pdf';
  exts: ExtStatus[];
}

export interface DefaultOpenStatus {
  mode: string;
  groups: GroupStatus[];
}

export interface DecodedText {
  content: string;
  encoding: 'UTF-8' | 'UTF-16LE' | 'UTF-16BE' | 'GB18030';
}

export interface SafeWriteTextResult {
  outcome: 'written' | 'conflict';
  previousFingerprint: string;
  nextFingerprint: string | null;
  snapshotPath: string | null;
  durabilityWarning: string | null;
}

export interface FileVersionEntry {
  id: string;
  createdAtMs: number;
  size: number;
  fingerprint: string;
}

export interface OpenRequestFile {
  name: string;
  content: string;
}

export interface DirEntry {
  name: string;
  path: string;
  is_dir: boolean;
  mtime: number;
  ctime: number;
}

export interface DeepScan {
  entries: DirEntry[];
  truncated: boolean;
}

export interface FileMeta {
  path: string;
  name: string;
  size: number;
  mtime: number;
}

export interface PptxManagedFontFile {
  family: string;
  path: string;
  weight: number;
  style: 'normal' | 'italic' | 'oblique';
}

export interface PptxManagedFontPack {
  fonts: PptxManagedFontFile[];
  warnings: string[];
}

export interface AudioMeta {
  title: string | null;
  artist: string | null;
  album: string | null;
  durationSecs: number | null;
  hasCover: boolean;
  coverMime: string | null;
}

export interface StepProgress {
  kind: 'phase';
  phase: string;
  progress: number | null;
}

// What a save-as learns of its target before writing.
export interface SaveTarget {
  exists: boolean;
  readOnly: boolean;
  resolvedPath: string;
}

// A linked page as the program fetched it; the body is empty when the page is not HTML.
export interface LinkPage {
  status: number;
  contentType: string | null;
  body: string;
}
