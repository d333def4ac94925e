// Toolbar buttons of rich-link blocks (bookmark, audio, video, file) and formulas.
import type { Mark, Node } from '@milkdown/kit/prose/model';
import { NodeSelection, TextSelection } from '@milkdown/kit/prose/state';
import { opener } from '../../bridge/plugins';
import type { UiLanguage } from '../../i18n/translate';
import { checkRichLinkSource, safeWebAddress, type RichLinkKind } from '../../markdown/editor/link_rules';
import { richLinkBlockKind } from '../../markdown/editor/rich_link_blocks';
import { dangerGroup, NOTICE_MS, targetNode, toolbarButton, toolbarForm, toolbarGroup, type ToolbarContext } from './node_toolbar_parts';

const DONE_MS = 1600;

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        actions: 'Actions', open: 'Open', editSource: 'Edit source', display: 'Display', edit: 'Edit',
        sourceLabel: 'Node source', save: 'Save', cancel: 'Cancel',
        unsafe: 'This source cannot be opened safely', openFailed: "Couldn't open this source",
        updated: 'Source updated', badSource: 'Enter a safe, supported source',
        shownAsText: 'Shown as a text link', bookmarkChanged: 'This bookmark already changed', changed: 'This node already changed',
      }
    : {
        actions: '操作', open: '打开', editSource: '编辑来源', display: '显示方式', edit: '编辑',
        sourceLabel: '节点来源', save: '保存', cancel: '取消',
        unsafe: '这个来源无法安全打开', openFailed: '没有打开这个来源',
        updated: '来源已更新', badSource: '请输入安全且受支持的来源',
        shownAsText: '已显示为文字链接', bookmarkChanged: '这个网页书签已经发生变化', changed: '这个节点已经发生变化',
      };

// The paragraph when it still is wholly a rich link of this kind, with its link mark.
function richLink(context: ToolbarContext, kind: RichLinkKind): { node: Node; link: Mark } | null {
  const node = targetNode(context, 'paragraph');
  const link = node?.firstChild?.marks.find((mark) => mark.type.name === 'link');
  return node && link && richLinkBlockKind(node) === kind ? { node, link } : null;
}

// The paragraph's content becomes one text carrying `href` and `title`.
function relink(context: ToolbarContext, label: string, href: string, title: string | null): void {
  const { state } = context.view;
  const text = state.schema.text(label, [state.schema.marks.link!.create({ href, title })]);
  context.view.dispatch(state.tr.replaceWith(context.target.pos + 1, context.target.pos + context.target.size - 1, text));
}

function open(context: ToolbarContext, href: string): void {
  const text = texts(context.language);
  const safe = safeWebAddress(href);
  if (!safe) return context.notice(text.unsafe, NOTICE_MS);
  opener.openUrl(safe).catch(() => context.notice(text.openFailed, NOTICE_MS));
}

function editSource(context: ToolbarContext, kind: RichLinkKind, value: string): boolean {
  const text = texts(context.language);
  const found = richLink(context, kind);
  const checked = found ? checkRichLinkSource(kind, value, found.node.textContent) : null;
  if (!checked?.ok) return context.notice(text.badSource, NOTICE_MS), false;
  relink(context, checked.label, checked.href, checked.title);
  context.close();
  context.notice(text.updated, DONE_MS);
  return true;
}

function showAsText(context: ToolbarContext): void {
  const text = texts(context.language);
  const found = richLink(context, 'bookmark');
  context.close();
  if (!found) return context.notice(text.bookmarkChanged, NOTICE_MS);
  relink(context, found.node.textContent, String(found.link.attrs.href), null);
  context.notice(text.shownAsText, DONE_MS);
}

export function richLinkActions(context: ToolbarContext, kind: RichLinkKind): HTMLElement[] {
  const found = richLink(context, kind);
  if (!found) return [];
  const text = texts(context.language);
  const href = String(found.link.attrs.href ?? '');
  const sourceForm = () => context.showPanel(toolbarForm(context, { label: text.sourceLabel, value: href, save: text.save, cancel: text.cancel, onSave: (value) => editSource(context, kind, value) }));
  const buttons = [toolbarButton(text.open, () => open(context, href)), toolbarButton(text.editSource, sourceForm)];
  if (kind === 'bookmark') buttons.push(toolbarButton(text.display, () => showAsText(context)));
  return [toolbarGroup(text.actions, buttons), dangerGroup(context)];
}

// "Edit" puts the caret just inside the formula: into a formula block's text, or onto an
// inline formula, whose own editor then opens.
export function formulaActions(context: ToolbarContext): HTMLElement[] {
  const text = texts(context.language);
  const edit = () => {
    const node = context.view.state.doc.nodeAt(context.target.pos);
    context.close();
    if (!node || node.nodeSize !== context.target.size) return context.notice(text.changed, NOTICE_MS);
    const { doc } = context.view.state;
    const selection = node.isInline ? NodeSelection.create(doc, context.target.pos) : TextSelection.create(doc, context.target.pos + 1);
    context.view.dispatch(context.view.state.tr.setSelection(selection).scrollIntoView());
    context.view.focus();
  };
  return [toolbarGroup(text.actions, [toolbarButton(text.edit, edit)]), dangerGroup(context)];
}
