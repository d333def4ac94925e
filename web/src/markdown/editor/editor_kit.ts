// The block editor: the ready-made editor with the features this program uses, its Markdown
// reader and writer, and the program's own plug-ins. The page and the Node tests both make
// it here, so tests read and write through the real thing.
import { Crepe } from '@milkdown/crepe';
import { editorViewCtx, InitReady, parserCtx, remarkPluginsCtx, remarkStringifyOptionsCtx, serializerCtx } from '@milkdown/kit/core';
import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import { hardbreakFilterNodes, listItemSchema } from '@milkdown/kit/preset/commonmark';
import { remarkGFMPlugin } from '@milkdown/kit/preset/gfm';
import type { Node } from '@milkdown/kit/prose/model';
import type { Root } from 'mdast';
import { Plugin } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { $prose, $remark, $view } from '@milkdown/kit/utils';
import remarkCjkFriendly from 'remark-cjk-friendly';
import type { UiLanguage } from '../../i18n/translate.ts';
import { advancedTableNode } from './advanced_table_node.ts';
import { alignedParagraph } from './aligned_paragraph_node.ts';
import { appearanceMarks } from './appearance_marks.ts';
import { blockEditMenuConfig, type RunInsert } from './block_edit_menu.ts';
import { ALL_CAPABILITIES } from './block_catalogue.ts';
import { insertBlock } from './block_insert.ts';
import { BlockSerialiser } from './block_serialiser.ts';
import { calloutPlugin } from './callouts.ts';
import { formatBrushPlugin } from './format_brush.ts';
import { gfmCellKeysPlugin } from './gfm_cell_keys.ts';
import { remarkCompleteChildren } from './complete_children.ts';
import { listItemView } from './list_item_view.ts';
import { tablesOnDemand, tableWakePlugin } from './table_on_demand.ts';
import { gfmWriterOptions, writerOptions } from './markdown_writer.ts';
import type { ImageStore } from './media_blocks.ts';
import { pageTitlePlugin } from './page_title_plugin.ts';
import { persistentLayout } from './persistent_layout_node.ts';
import { remarkImageTitles } from './image_titles.ts';
import { richLinkBlocksPlugin } from './rich_link_blocks.ts';
import { remarkTableCellBreaks } from './table_cell_breaks.ts';
import { remarkTableRowWidth } from './table_row_width.ts';
import { tableCellClickFilter } from './table_cell_click_filter.ts';
import { sectionFoldPlugin } from './section_fold.ts';
import { taskCaretPlugin } from './task_caret.ts';

export interface EditorKitOptions {
  language: UiLanguage;
  // Told after each change of the document (not at creation).
  onDocumentChange?(view: EditorView): void;
  // The shell's own plug-ins, after the kit's.
  plugins?: Plugin[];
  // Runs an entry chosen in the handle's block menu; by default it is inserted at the caret.
  runInsert?: RunInsert;
  // Where uploaded image files are stored, and the URL an image source is shown from.
  images?: ImageStore;
  imageUrl?(source: string): string;
}

export interface BlockEditorKit {
  crepe: Crepe;
  view: EditorView;
  serialiser: BlockSerialiser;
  // The document's Markdown through the per-block cache.
  serializeDocument(document?: Node): string;
  parse(markdown: string): Node;
  destroy(): Promise<void>;
}

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { search: 'Search language', none: 'No result', copy: 'Copy', preview: 'Preview', loading: 'Loading…', placeholder: 'Type something, or press / for blocks', link: 'Paste link',
        upload: 'Upload', uploadFile: 'Upload file', confirm: 'Confirm', caption: 'Add a caption', imageLink: 'or paste a link' }
    : { search: '搜索语言', none: '无结果', copy: '复制', preview: '预览', loading: '加载中…', placeholder: '输入内容，或按 / 插入区块', link: '粘贴链接',
        upload: '上传', uploadFile: '上传图片', confirm: '确定', caption: '添加图片说明', imageLink: '或粘贴图片链接' };

// The floating toolbar's own buttons; the selection shell rebuilds the toolbar around them.
const toolbarLabels = (language: UiLanguage) =>
  language === 'en'
    ? { boldLabel: 'Bold', italicLabel: 'Italic', strikethroughLabel: 'Strikethrough', codeLabel: 'Inline code', latexLabel: 'Inline formula', linkLabel: 'Link' }
    : { boldLabel: '加粗', italicLabel: '斜体', strikethroughLabel: '删除线', codeLabel: '行内代码', latexLabel: '行内公式', linkLabel: '链接' };

const cjkFriendly = $remark('tiruCjkFriendlyRemark', () => remarkCjkFriendly);
// A reader pass that must see the tree before the editor's own passes, which drop every
// raw <br> ("tiruTableCellBreak" keeps those in table cells).
function firstReaderPass(transform: () => (tree: Root) => void): MilkdownPlugin {
  return (ctx) => async () => {
    await ctx.wait(InitReady);
    const entry = { plugin: transform, options: {} };
    ctx.update(remarkPluginsCtx, (plugins) => [entry, ...plugins]);
    return () => ctx.update(remarkPluginsCtx, (plugins) => plugins.filter((plugin) => plugin !== entry));
  };
}

const tableCellBreak = firstReaderPass(remarkTableCellBreaks);
const imageTitles = $remark('tiruImageTitles', () => remarkImageTitles);
const completeChildren = $remark('tiruCompleteChildren', () => remarkCompleteChildren);
const tableRowWidth = $remark('tiruTableRowWidth', () => remarkTableRowWidth);

function changeReporter(options: EditorKitOptions, created: () => boolean): Plugin {
  return new Plugin({
    view: () => ({
      update(view, previous) {
        if (created() && view.state.doc !== previous.doc) options.onDocumentChange?.(view);
      },
    }),
  });
}

const insertAtCaret: RunInsert = (view, id) => void insertBlock(view, id, { capabilities: ALL_CAPABILITIES });

function imageBlockConfig(text: ReturnType<typeof texts>, options: EditorKitOptions) {
  const { images, imageUrl } = options;
  return {
    ...(images ? { onUpload: (file: File) => images.fromFile(file) } : {}),
    ...(imageUrl ? { proxyDomURL: imageUrl } : {}),
    inlineUploadButton: text.upload,
    inlineUploadPlaceholderText: text.imageLink,
    blockUploadButton: text.uploadFile,
    blockConfirmButton: text.confirm,
    blockCaptionPlaceholderText: text.caption,
    blockUploadPlaceholderText: text.imageLink,
  };
}

function makeCrepe(host: HTMLElement, markdown: string, options: EditorKitOptions): Crepe {
  const { language } = options;
  const runInsert = options.runInsert ?? insertAtCaret;
  const text = texts(language);
  return new Crepe({
    root: host,
    defaultValue: markdown,
    features: { [Crepe.Feature.TopBar]: false, [Crepe.Feature.AI]: false },
    featureConfigs: {
      [Crepe.Feature.Cursor]: { virtual: false },
      [Crepe.Feature.CodeMirror]: { searchPlaceholder: text.search, noResultText: text.none, copyText: text.copy, previewLabel: text.preview, previewLoading: text.loading },
      [Crepe.Feature.Placeholder]: { text: text.placeholder },
      [Crepe.Feature.LinkTooltip]: { inputPlaceholder: text.link },
      [Crepe.Feature.Toolbar]: toolbarLabels(language),
      [Crepe.Feature.BlockEdit]: blockEditMenuConfig(language, runInsert),
      [Crepe.Feature.ImageBlock]: imageBlockConfig(text, options),
    },
  });
}

export async function createEditor(host: HTMLElement, markdown: string, options: EditorKitOptions): Promise<BlockEditorKit> {
  const crepe = makeCrepe(host, markdown, options);
  let created = false;
  crepe.editor
    .config((ctx) => {
      ctx.update(remarkStringifyOptionsCtx, writerOptions);
      ctx.set(hardbreakFilterNodes.key, ['code_block']);
      // One tilde is no strike-through, as in the reading view: "~x~" stays text.
      ctx.update(remarkGFMPlugin.options.key, (previous) => ({ ...previous, ...gfmWriterOptions, singleTilde: false }));
    })
    .use(cjkFriendly)
    // After the ready-made list item view, which it takes the place of.
    .use($view(listItemSchema.node, listItemView))
    .use(tablesOnDemand(() => !created))
    .use($prose(() => tableWakePlugin()))
    .use(appearanceMarks)
    .use(alignedParagraph)
    .use(advancedTableNode)
    .use(persistentLayout({ language: options.language, imageUrl: options.imageUrl }))
    .use(tableCellBreak)
    .use(completeChildren)
    .use(tableRowWidth)
    .use($prose(() => calloutPlugin()))
    .use($prose(() => tableCellClickFilter()))
    .use($prose(() => gfmCellKeysPlugin()))
    .use($prose(() => taskCaretPlugin()))
    .use($prose(() => pageTitlePlugin(options.language)))
    .use($prose(() => sectionFoldPlugin()))
    .use($prose(() => richLinkBlocksPlugin()))
    .use($prose(() => formatBrushPlugin()))
    .use((options.plugins ?? []).map((plugin) => $prose(() => plugin)).flat())
    .use($prose(() => changeReporter(options, () => created)))
    .use(imageTitles);
  await crepe.create();
  const { view, serialise, parse } = crepe.editor.action((ctx) => ({ view: ctx.get(editorViewCtx), serialise: ctx.get(serializerCtx), parse: ctx.get(parserCtx) }));
  created = true;
  const serialiser = new BlockSerialiser(serialise);
  return {
    crepe,
    view,
    serialiser,
    serializeDocument: (document = view.state.doc) => serialiser.serializeDocument(document),
    parse: (text) => parse(text),
    destroy: async () => {
      await crepe.destroy();
    },
  };
}
