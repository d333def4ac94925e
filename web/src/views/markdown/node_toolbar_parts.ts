// Pieces every node toolbar panel is made of, and what a panel is given to act with.
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import type { ShowNotice } from './editor_notice';

export interface ToolbarTarget {
  pos: number;
  size: number;
  element: HTMLElement;
}

export interface ToolbarContext {
  view: EditorView;
  language: UiLanguage;
  notice: ShowNotice;
  target: ToolbarTarget;
  // Replaces the buttons with a panel, or brings the buttons back.
  showPanel(panel: HTMLElement): void;
  showActions(): void;
  close(): void;
}

export const NOTICE_MS = 2600;

export function toolbarButton(label: string, onPress: () => void, className = ''): HTMLButtonElement {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = `editor-node-toolbar__button ${className}`.trim();
  element.textContent = label;
  // The editor keeps its selection and focus while the toolbar is used.
  element.addEventListener('pointerdown', (event) => event.preventDefault());
  element.addEventListener('click', onPress);
  return element;
}

export function toolbarGroup(caption: string, buttons: readonly HTMLElement[]): HTMLElement {
  const group = document.createElement('div');
  group.className = 'editor-node-toolbar__group';
  group.setAttribute('role', 'group');
  group.setAttribute('aria-label', caption);
  const title = document.createElement('span');
  title.className = 'editor-node-toolbar__caption';
  title.textContent = caption;
  group.append(title, ...buttons);
  return group;
}

const deleteTexts = (language: UiLanguage) =>
  language === 'en'
    ? { label: 'Delete', danger: 'Danger', deleted: 'Node deleted', changed: 'This node already changed' }
    : { label: '删除', danger: '危险操作', deleted: '已删除节点', changed: '这个节点已经发生变化' };

// Removes the node when it is still where it was with the same size; an emptied document
// keeps an empty paragraph.
function deleteNode(context: ToolbarContext): void {
  const { view, target } = context;
  const text = deleteTexts(context.language);
  const node = view.state.doc.nodeAt(target.pos);
  context.close();
  if (!node || node.nodeSize !== target.size) return context.notice(text.changed, NOTICE_MS);
  const tr = view.state.tr.delete(target.pos, target.pos + target.size);
  if (tr.doc.childCount === 0) tr.insert(0, view.state.schema.nodes.paragraph!.create());
  view.dispatch(tr.scrollIntoView());
  view.focus();
  context.notice(text.deleted, NOTICE_MS);
}

export function dangerGroup(context: ToolbarContext): HTMLElement {
  const text = deleteTexts(context.language);
  return toolbarGroup(text.danger, [toolbarButton(text.label, () => deleteNode(context), 'is-danger')]);
}

// A panel that stands in for the buttons: a labelled dialog holding the given parts.
export function toolbarPanel(className: string, label: string, parts: readonly (HTMLElement | string)[]): HTMLElement {
  const panel = document.createElement('div');
  panel.className = className;
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', label);
  panel.append(...parts);
  return panel;
}

// A group whose visible caption is shorter than its name.
export function captionedGroup(name: string, caption: string, buttons: readonly HTMLElement[]): HTMLElement {
  const group = toolbarGroup(name, buttons);
  group.querySelector('.editor-node-toolbar__caption')!.textContent = caption;
  return group;
}
