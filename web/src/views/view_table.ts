import { editModeOn } from '../documents/edit_modes';
import type { FileKind } from '../documents/file_kind';
import { isReadOnlyText } from '../documents/opened_document';
import { extensionOf } from '../documents/paths';
import type { ShellState } from '../documents/shell_state';
import type { UiLanguage } from '../i18n/translate';

export type ViewName =
  | 'HtmlSourceEditor' | 'HtmlView' | 'PdfView' | 'DocxView' | 'PptxView' | 'SheetView' | 'ImageView'
  | 'WindowsImageView' | 'HeicView' | 'CdrView' | 'PsdView' | 'RawView' | 'VideoView' | 'AudioView' | 'EpubView'
  | 'ArchiveView' | 'XmindView' | 'SkpAutoView' | 'BlendView' | 'RhinoView' | 'GhView' | 'CadView' | 'Model3DView'
  | 'CsvTableView' | 'CodeView' | 'ReactPreview' | 'HomeScreen' | 'MarkdownReader' | 'BlockEditor';

// The view that serves the document, and what the host gives it.
export interface ViewChoice {
  view: ViewName;
  // A change of key mounts a fresh view.
  key: string;
  // The zoom given to the view; with `pageZoom` the host zooms the view's container instead.
  zoom: number | null;
  pageZoom: boolean;
  // Text views: the text they show and whether the user may change it.
  text: string | null;
  editable: boolean;
  reportsReady: boolean;
}

export interface ViewTableInput {
  state: ShellState;
  language: UiLanguage;
  needsWindowsDecoder(path: string): boolean;
}

interface FileView {
  view: ViewName;
  zoom: boolean;
  ready: boolean;
}

// Kinds whose view takes no more than the path, the generation and maybe the zoom.
const FILE_VIEWS: Partial<Record<FileKind, FileView>> = {
  pdf: { view: 'PdfView', zoom: true, ready: true },
  cdr: { view: 'CdrView', zoom: true, ready: true },
  psd: { view: 'PsdView', zoom: true, ready: false },
  raw: { view: 'RawView', zoom: true, ready: true },
  video: { view: 'VideoView', zoom: true, ready: true },
  audio: { view: 'AudioView', zoom: false, ready: true },
  epub: { view: 'EpubView', zoom: true, ready: true },
  archive: { view: 'ArchiveView', zoom: true, ready: false },
  xmind: { view: 'XmindView', zoom: true, ready: false },
  skp: { view: 'SkpAutoView', zoom: false, ready: true },
  blend: { view: 'BlendView', zoom: false, ready: true },
  rhino: { view: 'RhinoView', zoom: false, ready: true },
  grasshopper: { view: 'GhView', zoom: false, ready: false },
  cad: { view: 'CadView', zoom: true, ready: true },
  model3d: { view: 'Model3DView', zoom: true, ready: true },
};

const OFFICE_VIEWS: Partial<Record<FileKind, ViewName>> = { docx: 'DocxView', pptx: 'PptxView', sheet: 'SheetView' };

const TABLE_EXTENSIONS = new Set(['csv', 'tsv']);

const base = (view: ViewName, key: string): ViewChoice => ({
  view,
  key,
  zoom: null,
  pageZoom: false,
  text: null,
  editable: false,
  reportsReady: true,
});

// First matching row wins; no view while the message slot holds a text.
export function chooseView({ state, language, needsWindowsDecoder }: ViewTableInput): ViewChoice | null {
  if (state.message !== null) return null;
  const { document, zoom } = state;
  if (!document) {
    if (!state.started && state.editorText === '') return base('HomeScreen', 'home');
    return { ...base('BlockEditor', `new@0@${language}`), text: state.editorText, editable: true, reportsReady: false };
  }
  const { path, kind } = document;
  const generation = document.revision.generation;
  const key = `${path}@${generation}`;
  const editing = editModeOn(state);
  const readOnly = isReadOnlyText(document);

  if (kind === 'html') {
    if (state.htmlSource !== null) {
      return { ...base('HtmlSourceEditor', key), text: state.htmlSource, editable: true, reportsReady: false };
    }
    return { ...base('HtmlView', `${key}#${state.htmlHandBacks}`), zoom: state.htmlEditing ? 1 : zoom };
  }
  const office = OFFICE_VIEWS[kind];
  if (office) return { ...base(office, `${key}#source`), zoom: editing ? 1 : zoom, editable: editing };
  if (kind === 'image' || kind === 'heic') {
    if (needsWindowsDecoder(path)) return { ...base('WindowsImageView', key), zoom };
    return { ...base(kind === 'image' ? 'ImageView' : 'HeicView', key), zoom };
  }
  const fileView = FILE_VIEWS[kind];
  if (fileView) return { ...base(fileView.view, key), zoom: fileView.zoom ? zoom : null, reportsReady: fileView.ready };
  if (kind === 'text') {
    if (TABLE_EXTENSIONS.has(extensionOf(path)) && (!editing || readOnly)) {
      return { ...base('CsvTableView', key), zoom, text: state.editorText };
    }
    return pageZoomed('CodeView', key, editing ? 1 : zoom, state.editorText, editing && !readOnly);
  }
  if (kind === 'react') {
    if (state.reactSourceMode) return pageZoomed('CodeView', key, zoom, state.editorText, true);
    return { ...base('ReactPreview', key), text: state.editorText };
  }
  if (editing) {
    return { ...base('BlockEditor', `${path}@${generation}@${language}`), text: state.editorText, editable: true };
  }
  return pageZoomed('MarkdownReader', key, zoom, state.editorText, false);
}

function pageZoomed(view: ViewName, key: string, zoom: number, text: string, editable: boolean): ViewChoice {
  return { ...base(view, key), zoom, pageZoom: true, text, editable };
}
