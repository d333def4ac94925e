import type { Node } from '@milkdown/kit/prose/model';
import { Selection, TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { forwardRef, useEffect, useImperativeHandle, useRef } from 'react';
import { assetUrl } from '../../bridge/asset_url';
import type { UiLanguage } from '../../i18n/translate';
import { documentTitleState } from '../../markdown/editor/document_title';
import { createEditor, type BlockEditorKit } from '../../markdown/editor/editor_kit';
import type { RichLinkKind, TableSize } from '../../markdown/editor/block_insert';
import { absoluteImageReferences } from '../../markdown/editor/image_references';
import { editorOutput, editorText } from '../../markdown/editor/initial_text';
import { imageDisplayResolver } from '../../markdown/editor/image_display';
import { documentImageStore } from '../../markdown/editor/image_store';
import { fetchThroughProgram } from '../../markdown/editor/page_fetch';
import { pastePlugin } from '../../markdown/editor/paste_plugin';
import type { RewriteInfo } from '../../markdown/round_trip_session';
import { RoundTripSession } from '../../markdown/round_trip_session';
import type { MarkdownEditorHandle } from '../view_contract';
import type { LinkRange } from '../../markdown/editor/link_display';
import { closeBlockMenu } from './block_menu';
import { addBlockButtonPlugin } from './add_block_button';
import { blockMenuTrigger } from './block_menu_trigger';
import { linkToolbarPlugin } from './link_toolbar';
import { blockSelectionPlugin } from './block_selection';
import { blockDragPlugin } from './block_drag';
import { imageWidthHandlesPlugin } from './image_width_handles';
import { nodeToolbarPlugin } from './node_toolbar';
import { tablePlugins } from './table_plugins';
import { blockShortcuts } from './block_shortcuts';
import { codeLanguageChanges } from './code_language_change';
import { editorKeys } from './editor_keys';
import { editorNotice } from './editor_notice';
import { brushNotices } from './brush_notices';
import { headingOutlinePlugin } from './heading_outline';
import { requestInsert } from './insert_request';
import { openLinkDisplayPicker } from './link_display_picker';
import { openRichLinkDialog } from './rich_link_dialog';
import { selectTextblockPlugin } from './select_textblock';
import { selectionToolbarPlugin } from './selection_toolbar';
import { slashMenuPlugin, suppressFrameworkSlashMenu } from './slash_menu';
import { usePositionMemory } from './position_restore';
import '@milkdown/crepe/theme/common/style.css';
import '@milkdown/crepe/theme/frame.css';
import './block_editor.css';
import './persistent_layout.css';

export interface BlockEditorProps {
  value: string;
  onChange?(text: string): void;
  newDocument?: boolean;
  autoFocus?: boolean;
  focusOnOpen?: boolean;
  onReady?(): void;
  onReadyError?(message: string): void;
  onSourceRewrite?(info: RewriteInfo): void;
  positionKey: string;
  documentPath: string | null;
  language: UiLanguage;
}

const KEY_SHORTCUTS =
  'Alt+Shift+M Control+/ Meta+/ Control+A Meta+A Control+C Meta+C Control+D Meta+D Control+Shift+ArrowUp Meta+Shift+ArrowUp Control+Shift+ArrowDown Meta+Shift+ArrowDown Delete Backspace Escape';

// Classes of a new document's host: which of its title and body are still empty.
function markNewDocument(host: HTMLElement, markdown: string): void {
  const { titleEmpty, bodyEmpty } = documentTitleState(markdown);
  host.classList.add('is-new-document');
  host.classList.toggle('is-pristine', titleEmpty && bodyEmpty);
  host.classList.toggle('is-title-empty', titleEmpty);
  host.classList.toggle('is-body-empty', bodyEmpty);
}

// Markdown in the block editor. Reads `value` once; every change of the text goes to
// `onChange` through the round trip, which keeps the file's bytes for untouched blocks.
export const BlockEditor = forwardRef<MarkdownEditorHandle, BlockEditorProps>(function BlockEditor(props, ref) {
  const canvas = useRef<HTMLDivElement>(null);
  const host = useRef<HTMLDivElement>(null);
  const kitRef = useRef<BlockEditorKit | null>(null);
  const latest = useRef(props);
  latest.current = props;
  const positions = usePositionMemory(props.positionKey, canvas, kitRef);

  useImperativeHandle(ref, () => ({
    replaceAllMarkdown(text: string): boolean {
      const kit = kitRef.current;
      if (!kit) return false;
      try {
        const document = kit.parse(editorText(text, false));
        const { view } = kit;
        const tr = view.state.tr.replaceWith(0, view.state.doc.content.size, document.content);
        view.dispatch(tr.setSelection(TextSelection.atStart(tr.doc)));
        view.focus();
        return true;
      } catch {
        return false;
      }
    },
  }), []);

  useEffect(() => {
    const element = host.current!;
    const { value, newDocument = false, language } = latest.current;
    const session = new RoundTripSession(value);
    let kit: BlockEditorKit | null = null;
    let disposed = false;
    let reported: string | null = null;
    let frame = 0;
    let warmTimer = 0;

    const publish = (answer: { publish: boolean; markdown: string }) => {
      if (!answer.publish) return;
      latest.current.onSourceRewrite?.(session.rewriteInfo());
      latest.current.onChange?.(answer.markdown);
    };
    // Reports the document's text when it changed since the last report.
    const report = () => {
      cancelAnimationFrame(frame);
      frame = 0;
      if (!kit) return;
      const text = editorOutput(kit.serializeDocument());
      if (text === reported) return;
      reported = text;
      if (newDocument) markNewDocument(element, text);
      publish(languageChanges.publication(session, text));
    };
    const changed = () => {
      if (!frame) frame = requestAnimationFrame(report);
    };
    const warm = () => {
      if (kit && kit.serialiser.warm(kit.view.state.doc, 12) > 0) warmTimer = window.setTimeout(warm, 30);
    };

    // Keys typed while the editor is being made go after the text once it is there.
    const early: string[] = [];
    const keepEarlyKey = (event: KeyboardEvent) => {
      if (event.key.length !== 1 || event.ctrlKey || event.metaKey || event.altKey) return;
      event.preventDefault();
      early.push(event.key);
    };
    const canvasElement = canvas.current!;
    if (latest.current.autoFocus) {
      canvasElement.addEventListener('keydown', keepEarlyKey);
      canvasElement.focus({ preventScroll: true });
    }

    const initial = editorText(value, newDocument);
    if (newDocument) markNewDocument(element, value);
    const languageChanges = codeLanguageChanges();
    const keys = editorKeys({ flush: () => frame !== 0 && (report(), true) });
    const notice = editorNotice(canvasElement);
    const stopBrushNotices = brushNotices(canvasElement, language, notice.show);
    const openRichLink = (kind: RichLinkKind, at: number | null) => kitRef.current !== null && openRichLinkDialog(kitRef.current.view, kind, at, { language, newDocument, notice: notice.show });
    const slashMenu = slashMenuPlugin({
      host: element,
      language,
      newDocument,
      insert: (view, id, tableSize) => requestInsert({ view, newDocument, language, notice: notice.show, openRichLink }, { id, source: 'slash', tableSize }),
    });
    const blockOptions = {
      language,
      newDocument,
      notice: notice.show,
      statusElement: () => canvasElement.querySelector<HTMLElement>('#tiru-block-state-status'),
      write: (document: Node) => absoluteImageReferences(editorOutput(kitRef.current?.serialiser.serializeDocument(document) ?? ''), latest.current.documentPath),
      documentPath: latest.current.documentPath,
    };
    const blockSelection = blockSelectionPlugin(blockOptions);
    const blockMenu = blockMenuTrigger({ ...blockOptions, openRichLink });
    const documentPath = latest.current.documentPath;
    const images = documentImageStore(documentPath);
    let closeLinkDisplay = () => {};
    const showLinkDisplay = (view: EditorView, range: LinkRange, toolbarTop: number | null = null) => {
      closeLinkDisplay();
      closeLinkDisplay = openLinkDisplayPicker(view, range, { language, notice: notice.show, fetchPage: fetchThroughProgram }, toolbarTop);
    };
    const paste = pastePlugin({
      language, newDocument, documentPath, images, notice: notice.show,
      parse: (markdown) => kitRef.current!.parse(markdown),
      onLinkPasted: showLinkDisplay,
    });
    const linkToolbar = linkToolbarPlugin({ language, notice: notice.show, openDisplay: showLinkDisplay, closeOthers: () => (closeBlockMenu(), closeLinkDisplay()) });
    const selectionToolbar = selectionToolbarPlugin({ language, newDocument, closeOthers: () => (closeBlockMenu(), closeLinkDisplay()) });
    let stopSuppressing = () => {};
    const runInsert = (view: EditorView, id: string, tableSize?: TableSize) => void requestInsert({ view, newDocument, language, notice: notice.show, openRichLink }, { id, source: 'browse', tableSize });
    createEditor(element, initial, { language, onDocumentChange: changed, runInsert, images, imageUrl: imageDisplayResolver(documentPath, (path) => assetUrl(path)), plugins: [
      keys,
      slashMenu,
      blockShortcuts({ language, newDocument, notice: notice.show }),
      blockSelection,
      blockDragPlugin(blockOptions),
      nodeToolbarPlugin(blockOptions),
      imageWidthHandlesPlugin(),
      ...tablePlugins({ language, notice: notice.show }),
      blockMenu,
      addBlockButtonPlugin({ language, newDocument, insert: runInsert }),
      paste,
      linkToolbar,
      selectionToolbar,
      selectTextblockPlugin(),
      languageChanges.plugin,
      headingOutlinePlugin({ canvas: canvasElement, language }),
    ] })
      .then((created) => {
        if (disposed) return void created.destroy();
        kit = created;
        kitRef.current = created;
        reported = editorOutput(created.serializeDocument());
        publish(session.markReady(reported));
        const root = created.view.dom;
        root.setAttribute('aria-label', language === 'en' ? 'Document editor' : '文档编辑器');
        root.setAttribute('aria-keyshortcuts', KEY_SHORTCUTS);
        canvasElement.removeEventListener('keydown', keepEarlyKey);
        stopSuppressing = suppressFrameworkSlashMenu(element, created.view, () => created.crepe.editor.action((ctx) => ctx.get<{ hide(): void }, string>('menuAPICtx').hide()));
        positions.restore(latest.current);
        if (early.length > 0) {
          const { view } = created;
          const tr = view.state.tr.setSelection(Selection.atEnd(view.state.doc));
          view.dispatch(tr.insertText(early.join('')));
          view.focus();
        }
        warmTimer = window.setTimeout(warm, 300);
        requestAnimationFrame(() => !disposed && latest.current.onReady?.());
      })
      .catch((error: unknown) => {
        if (!disposed) latest.current.onReadyError?.(error instanceof Error ? error.message : String(error));
      });

    return () => {
      disposed = true;
      canvasElement.removeEventListener('keydown', keepEarlyKey);
      if (frame) report();
      window.clearTimeout(warmTimer);
      positions.remember();
      stopSuppressing();
      closeLinkDisplay();
      stopBrushNotices();
      notice.dispose();
      kitRef.current = null;
      void kit?.destroy();
    };
    // One editor per instance: the owner mounts a new one for another document or revision.
  }, []);

  return (
    <div ref={canvas} className="editor-canvas" data-tiru-view="BlockEditor" tabIndex={-1}>
      <div id="tiru-block-state-status" className="editor-block-state-status" role="status" aria-live="polite" />
      <div ref={host} className={`milkdown-host lang-${props.language}`} />
    </div>
  );
});
