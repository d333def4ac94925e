// The image block's toolbar buttons: its description (written as alt text), a new source,
// placing it side by side with the image next to it, and deleting it.
import type { UiLanguage } from '../../i18n/translate';
import { isSafeImageSource } from '../../markdown/editor/image_sources';
import { joinImageRow } from '../../markdown/editor/layout_commands';
import { dangerGroup, NOTICE_MS, targetNode, toolbarButton, toolbarForm, toolbarGroup, type ToolbarContext } from './node_toolbar_parts';

const DONE_MS = 1600;
const ROW_MS = 1500;
const IMAGE_BLOCK = 'image-block';

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        actions: 'Actions', description: 'Description', replace: 'Replace source', join: 'Side by side with next image',
        descriptionLabel: 'Image description', sourceLabel: 'Image source', save: 'Save', cancel: 'Cancel',
        described: 'Image description saved to alt', imageChanged: 'This image already changed',
        replaced: 'Image source replaced', unsafe: 'Enter a safe image source',
        joined: 'Images placed in one row', notJoined: 'Put another image right above or below first (up to 3 per row)',
      }
    : {
        actions: '操作', description: '描述', replace: '替换来源', join: '和相邻图片并排',
        descriptionLabel: '图片描述', sourceLabel: '图片来源', save: '保存', cancel: '取消',
        described: '图片描述已写入 alt', imageChanged: '这张图片已经发生变化',
        replaced: '图片来源已替换', unsafe: '请输入安全的图片来源',
        joined: '已放到同一排', notJoined: '上一块或下一块需要是图片（一排最多 3 张）',
      };

function describe(context: ToolbarContext, caption: string, value: string): boolean {
  const text = texts(context.language);
  const next = value.trim();
  const node = targetNode(context, IMAGE_BLOCK);
  if (!node) {
    if (next !== caption) return context.notice(text.imageChanged, NOTICE_MS), false;
  } else if (next !== String(node.attrs.caption ?? '')) {
    context.view.dispatch(context.view.state.tr.setNodeAttribute(context.target.pos, 'caption', next));
  }
  context.close();
  context.notice(text.described, DONE_MS);
  return true;
}

function replaceSource(context: ToolbarContext, value: string): boolean {
  const text = texts(context.language);
  const node = targetNode(context, IMAGE_BLOCK);
  const source = value.trim();
  if (!node || !isSafeImageSource(source) || source === String(node.attrs.src ?? '')) return context.notice(text.unsafe, NOTICE_MS), false;
  context.view.dispatch(context.view.state.tr.setNodeAttribute(context.target.pos, 'src', source));
  context.close();
  context.notice(text.replaced, DONE_MS);
  return true;
}

function join(context: ToolbarContext): void {
  const text = texts(context.language);
  const tr = targetNode(context, IMAGE_BLOCK) ? joinImageRow(context.view.state, context.target.pos) : null;
  context.close();
  if (!tr) return context.notice(text.notJoined, NOTICE_MS);
  context.view.dispatch(tr);
  context.notice(text.joined, ROW_MS);
}

export function imageActions(context: ToolbarContext): HTMLElement[] {
  const node = targetNode(context, IMAGE_BLOCK);
  if (!node) return [];
  const text = texts(context.language);
  const caption = String(node.attrs.caption ?? '');
  const src = String(node.attrs.src ?? '');
  const form = (label: string, value: string, onSave: (value: string) => boolean) => () =>
    context.showPanel(toolbarForm(context, { label, value, save: text.save, cancel: text.cancel, onSave }));
  return [
    toolbarGroup(text.actions, [
      toolbarButton(text.description, form(text.descriptionLabel, caption, (value) => describe(context, caption, value))),
      toolbarButton(text.replace, form(text.sourceLabel, src, (value) => replaceSource(context, value))),
      toolbarButton(text.join, () => join(context)),
    ]),
    dangerGroup(context),
  ];
}
