// Pieces every node toolbar panel is made of, and what a panel is given to act with.
import type { Node } from '@milkdown/kit/prose/model';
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
// The node the toolbar was opened on, when it is still there with the same type and size.
export function targetNode(context: ToolbarContext, typeName: string): Node | null {
  const node = context.view.state.doc.nodeAt(context.target.pos);
  return node?.type.name === typeName && node.nodeSize === context.target.size ? node : null;
}

export interface FormPanel {
  label: string;
  value: string;
  save: string;
  cancel: string;
  // Answers whether the form is done; a refused value keeps the form open.
  onSave(value: string): boolean;
}

// One input with Save and Cancel; Cancel brings the buttons back.
export function toolbarForm(context: ToolbarContext, form: FormPanel): HTMLElement {
  const element = document.createElement('form');
  element.className = 'editor-node-toolbar__form';
  const input = document.createElement('input');
  input.type = 'text';
  input.value = form.value;
  input.spellcheck = false;
  input.setAttribute('aria-label', form.label);
  const save = document.createElement('button');
  save.type = 'submit';
  save.className = 'editor-node-toolbar__button';
  save.textContent = form.save;
  element.addEventListener('submit', (event) => {
    event.preventDefault();
    form.onSave(input.value);
  });
  element.append(input, save, toolbarButton(form.cancel, () => context.showActions()));
  queueMicrotask(() => input.focus());
  return element;
}

// A confirmation with its message, a confirm and a cancel button.
export function confirmPanel(context: ToolbarContext, options: { label: string; message: string; confirm: string; cancel: string; onConfirm(): void }): HTMLElement {
  const message = document.createElement('p');
  message.textContent = options.message;
  return toolbarPanel('editor-table-transition', options.label, [message, toolbarButton(options.confirm, options.onConfirm), toolbarButton(options.cancel, () => context.showActions())]);
}
