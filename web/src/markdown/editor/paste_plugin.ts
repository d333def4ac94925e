// The editor's clipboard and drop handling: web addresses and image files pasted, image
// files and paths dropped, foreign HTML normalised, plain text and image paths on copy.
import { Fragment, Slice, type Node as ProseNode } from '@milkdown/kit/prose/model';
import { Plugin, TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate.ts';
import { toEditorImages } from '../image_ratio_lines.ts';
import { IMAGE_RATIO_COMMENT } from '../markdown_blocks.ts';
import { clipboardText } from './clipboard_text.ts';
import { isOwnCopy, markOwnCopy } from './copy_marker.ts';
import { isImageFile } from './image_sources.ts';
import type { LinkRange } from './link_display.ts';
import { classifyLinkPaste } from './link_rules.ts';
import { dropImages, emptyParagraphAtCaret, isInsertableImageSource, replaceEmptyParagraph, type DropTarget, type ImageStore } from './media_blocks.ts';
import { isTrustedPaste, normalizePastedHtml } from './paste_normalise.ts';
import { importPastedPaths, imageSources, IMPORT_DELAY_MS } from './pasted_image_paths.ts';
import { pageTitle } from './page_title.ts';
import { NOTICE_MS, pasteTexts, type Notice } from './paste_texts.ts';

export interface PastePluginOptions {
  language: UiLanguage;
  newDocument: boolean;
  documentPath: string | null;
  images: ImageStore;
  notice: Notice;
  // The editor's Markdown reader, for plain text carrying image ratios.
  parse?(markdown: string): ProseNode;
  // Called once a pasted address is linked, with the link's range.
  onLinkPasted?(view: EditorView, range: LinkRange): void;
}

export const IMAGE_DROP_EVENT = 'tiru:editor-image-drop';
const DRAG_CLASS = 'is-external-image-drag';

interface ImageDropDetail {
  paths: string[];
  clientX: number;
  clientY: number;
}

const inCode = (view: EditorView): boolean => view.state.selection.$from.parent.type.spec.code === true;

// Untrusted pastes get GFM's default alignment instead of the "left" every parsed cell has.
function dropLeftAlignment(content: Fragment): Fragment {
  const nodes: ProseNode[] = [];
  content.forEach((node) => {
    if (node.isText) return void nodes.push(node);
    const attrs = node.attrs.alignment === 'left' ? { ...node.attrs, alignment: null } : node.attrs;
    nodes.push(node.type.create(attrs, dropLeftAlignment(node.content), node.marks));
  });
  return Fragment.fromArray(nodes);
}

function insertLink(view: EditorView, href: string): { from: number; to: number } {
  const { state } = view;
  const mark = state.schema.marks.link!.create({ href, title: null });
  const { from, to, empty } = state.selection;
  if (!empty && state.doc.textBetween(from, to).trim() !== '') {
    view.dispatch(state.tr.addMark(from, to, mark).scrollIntoView());
    return { from, to };
  }
  const tr = state.tr.replaceSelectionWith(state.schema.text(href, [mark]), false);
  const end = tr.mapping.map(to);
  view.dispatch(tr.setSelection(TextSelection.create(tr.doc, end)).scrollIntoView());
  return { from: end - href.length, to: end };
}

// The top-level block under a page point, and whether the point is in its lower half.
function dropTargetAt(view: EditorView, x: number, y: number): DropTarget {
  const { doc } = view.state;
  let pos = 0;
  for (let index = 0; index < doc.childCount; index += 1) {
    const dom = view.nodeDOM(pos);
    if (dom instanceof HTMLElement) {
      const box = dom.getBoundingClientRect();
      if (box.height > 0 && y >= box.top && y <= box.bottom) return { index, lowerHalf: y > box.top + box.height / 2 };
    }
    pos += doc.child(index).nodeSize;
  }
  const found = view.posAtCoords({ left: x, top: y });
  return { index: found ? doc.resolve(found.pos).index(0) : null, lowerHalf: false };
}

const onlyImageDrag = (transfer: DataTransfer | null): boolean => {
  if (!transfer) return false;
  const items = Array.from(transfer.items ?? []);
  if (items.length > 0) return items.every((item) => item.kind === 'file' && item.type.toLowerCase().startsWith('image/'));
  const files = Array.from(transfer.files);
  return files.length > 0 && files.every(isImageFile);
};

export function pastePlugin(options: PastePluginOptions): Plugin {
  const text = pasteTexts(options.language);
  let pasteCarriesFiles = false;
  let untrustedPaste = false;
  let fromThisProgram = false;
  let sourcesBeforePaste: Set<string> | null = null;
  let importTimer: ReturnType<typeof setTimeout> | undefined;
  let importWithPaths = false;

  // Images a paste brought in are stored with the document once pasting stops: embedded
  // pictures always, local paths only from this program's own copies.
  function schedulePathImport(view: EditorView): void {
    const { documentPath } = options;
    if (!documentPath) return;
    sourcesBeforePaste ??= imageSources(view.state.doc);
    // One foreign paste in the burst and no path of it is read.
    const withPaths = fromThisProgram && (importTimer === undefined || importWithPaths);
    importWithPaths = withPaths;
    clearTimeout(importTimer);
    importTimer = setTimeout(() => {
      const before = sourcesBeforePaste!;
      sourcesBeforePaste = null;
      importTimer = undefined;
      if (!view.isDestroyed) void importPastedPaths(view, before, documentPath, options.images, withPaths);
    }, IMPORT_DELAY_MS);
  }

  async function pasteImageFiles(view: EditorView, pos: number, files: File[]): Promise<void> {
    options.notice(text.preparingImage, NOTICE_MS.waiting);
    try {
      const sources = await Promise.all(files.map((file) => options.images.fromFile(file)));
      const tr = replaceEmptyParagraph(view.state, pos, sources);
      if (!tr) return options.notice(text.pastedImageFailed, NOTICE_MS.imageError);
      view.dispatch(tr);
      options.notice(text.imagesInserted(sources.length), NOTICE_MS.success);
    } catch {
      options.notice(text.pastedImageFailed, NOTICE_MS.imageError);
    }
  }

  async function insertImagesAt(view: EditorView, load: () => Promise<string[]>, x: number, y: number): Promise<void> {
    options.notice(text.preparingImage, NOTICE_MS.waiting);
    try {
      const sources = await load();
      if (view.isDestroyed) return;
      if (sources.length === 0 || !sources.every(isInsertableImageSource)) throw new Error('unsupported image source');
      view.dispatch(dropImages(view.state, dropTargetAt(view, x, y), sources, options.newDocument));
      view.focus();
      options.notice(text.imagesDropped(sources.length), NOTICE_MS.success);
    } catch {
      if (!view.isDestroyed) options.notice(text.droppedImageFailed, NOTICE_MS.imageError);
    }
  }

  function paste(view: EditorView, event: ClipboardEvent): boolean {
    const data = event.clipboardData;
    if (!data) return false;
    const files = Array.from(data.files);
    const hasFileItems = Array.from(data.items ?? []).some((item) => item.kind === 'file');
    pasteCarriesFiles = files.length > 0 || hasFileItems;
    fromThisProgram = isOwnCopy(data);
    schedulePathImport(view);
    if (files.length > 0 && files.every(isImageFile) && view.editable) {
      const pos = emptyParagraphAtCaret(view.state, options.newDocument);
      if (pos === null) return false;
      event.preventDefault();
      void pasteImageFiles(view, pos, files);
      return true;
    }
    if (inCode(view)) return false;
    const plain = data.getData('text/plain');
    const html = data.getData('text/html');
    const link = classifyLinkPaste({ text: plain, html, fileCount: files.length, hasFileItems });
    if (link.kind === 'pass') return !pasteCarriesFiles && html.trim() === '' && pasteWithImageRatios(view, plain, event);
    event.preventDefault();
    if (link.kind === 'blocked') {
      options.notice(text.unsafeLink, NOTICE_MS.error);
      return true;
    }
    try {
      const range = insertLink(view, link.href);
      options.notice(text.linkPasted, NOTICE_MS.link);
      options.onLinkPasted?.(view, { ...range, href: link.href });
    } catch {
      options.notice(text.linkFailed, NOTICE_MS.error);
    }
    return true;
  }

  // Plain Markdown whose images carry ratio comments is read in the editor's image form, so the
  // pasted images keep their size.
  function pasteWithImageRatios(view: EditorView, plain: string, event: ClipboardEvent): boolean {
    if (!options.parse || !view.editable || !plain.split('\n').some((line) => IMAGE_RATIO_COMMENT.test(line))) return false;
    const title = pageTitle(view.state.doc);
    if (title && view.state.selection.$from.index(0) === title.index) return false;
    event.preventDefault();
    const content = options.parse(toEditorImages(plain)).content;
    view.dispatch(view.state.tr.replaceSelection(new Slice(content, 0, 0)).scrollIntoView());
    return true;
  }

  function drop(view: EditorView, event: DragEvent): boolean {
    view.dom.classList.remove(DRAG_CLASS);
    const files = Array.from(event.dataTransfer?.files ?? []);
    if (files.length === 0 || !files.every(isImageFile) || !view.editable) return false;
    event.preventDefault();
    void insertImagesAt(view, () => Promise.all(files.map((file) => options.images.fromFile(file))), event.clientX, event.clientY);
    return true;
  }

  function markCopy(event: ClipboardEvent): void {
    if (event.clipboardData) markOwnCopy(event.clipboardData, options.documentPath);
  }

  return new Plugin({
    props: {
      handleDOMEvents: {
        paste: (view, event) => paste(view, event),
        drop: (view, event) => drop(view, event),
        dragover: (view, event) => {
          if (!onlyImageDrag(event.dataTransfer)) return false;
          event.preventDefault();
          event.dataTransfer!.dropEffect = 'copy';
          view.dom.classList.add(DRAG_CLASS);
          return true;
        },
        dragleave: (view, event) => {
          if (!(event.relatedTarget instanceof Node) || !view.dom.contains(event.relatedTarget)) view.dom.classList.remove(DRAG_CLASS);
          return false;
        },
      },
      transformPastedHTML(html) {
        untrustedPaste = !isTrustedPaste(html);
        const result = normalizePastedHtml(html, fromThisProgram);
        if (result.degraded && !pasteCarriesFiles) options.notice(text.stylesRemoved, NOTICE_MS.error);
        return result.html;
      },
      transformPasted(slice: Slice) {
        if (!untrustedPaste) return slice;
        untrustedPaste = false;
        return new Slice(dropLeftAlignment(slice.content), slice.openStart, slice.openEnd);
      },
      clipboardTextSerializer: (slice: Slice) => clipboardText(slice.content),
    },
    view(view) {
      const onImageDrop = (event: Event) => {
        const detail = (event as CustomEvent<ImageDropDetail>).detail;
        if (!detail || !Array.isArray(detail.paths) || !view.editable) return;
        const paths = detail.paths.filter((path) => typeof path === 'string');
        void insertImagesAt(view, async () => (paths.every((path) => isImageFile({ type: '', name: path })) ? Promise.all(paths.map((path) => options.images.fromPath(path))) : []), detail.clientX, detail.clientY);
      };
      window.addEventListener(IMAGE_DROP_EVENT, onImageDrop);
      // After the editor has put its own data on the clipboard.
      view.dom.addEventListener('copy', markCopy);
      view.dom.addEventListener('cut', markCopy);
      return {
        destroy() {
          clearTimeout(importTimer);
          window.removeEventListener(IMAGE_DROP_EVENT, onImageDrop);
          view.dom.removeEventListener('copy', markCopy);
          view.dom.removeEventListener('cut', markCopy);
        },
      };
    },
  });
}
