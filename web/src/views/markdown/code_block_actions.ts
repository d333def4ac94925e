// The code block's toolbar buttons: the language picker (a new language rewrites only that
// fence line, see code_language_change), view-only wrapping and copying the code.
import { languages } from '@codemirror/language-data';
import type { Node } from '@milkdown/kit/prose/model';
import { copyText } from '../../bridge/copy_text';
import type { UiLanguage } from '../../i18n/translate';
import { codeLanguageEntries, filterLanguageEntries, type LanguageEntry } from '../../markdown/editor/code_language_list';
import { NOTICE_MS, toolbarButton, type ToolbarContext } from './node_toolbar_parts';

const COPIED_MS = 1500;

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        languageWord: 'Language', plain: 'Plain Text', wrap: 'Wrap', copy: 'Copy code',
        picker: 'Choose code language', search: 'Search all languages', searchLabel: 'Search code languages', cancel: 'Cancel', unknown: 'Unknown · preserved',
        updated: 'Code language updated', changed: 'This code block already changed', wrapOn: 'Code wrapping on · view only', wrapOff: 'Code wrapping off · view only',
        copied: 'Code copied', copyFailed: "Couldn't copy · editing is still available",
      }
    : {
        languageWord: '语言', plain: '纯文本', wrap: '自动换行', copy: '复制代码',
        picker: '选择代码语言', search: '搜索全部语言', searchLabel: '搜索代码语言', cancel: '取消', unknown: '未知值 · 原样保留',
        updated: '代码语言已更新', changed: '这个代码块已经发生变化', wrapOn: '代码自动换行已开启 · 仅当前视图', wrapOff: '代码自动换行已关闭 · 仅当前视图',
        copied: '代码已复制', copyFailed: '复制失败 · 仍可继续编辑',
      };

// The code block the toolbar was opened on, when it is still there unchanged in size.
function codeNode(context: ToolbarContext): Node | null {
  const node = context.view.state.doc.nodeAt(context.target.pos);
  return node?.type.name === 'code_block' && node.nodeSize === context.target.size ? node : null;
}

function setCodeLanguage(context: ToolbarContext, value: string): void {
  const text = texts(context.language);
  const node = codeNode(context);
  context.close();
  if (!node) return context.notice(text.changed, NOTICE_MS);
  context.view.dispatch(context.view.state.tr.setNodeAttribute(context.target.pos, 'language', value));
  context.notice(text.updated, NOTICE_MS);
}

function languagePicker(context: ToolbarContext, current: string): HTMLElement {
  const text = texts(context.language);
  const entries = codeLanguageEntries(languages, current, context.language);
  const picker = document.createElement('div');
  picker.className = 'editor-code-language-picker';
  picker.setAttribute('role', 'dialog');
  picker.setAttribute('aria-label', text.picker);
  const search = document.createElement('input');
  search.type = 'search';
  search.placeholder = text.search;
  search.setAttribute('aria-label', text.searchLabel);
  search.spellcheck = false;
  const list = document.createElement('div');
  list.className = 'editor-code-language-picker__list';
  list.setAttribute('role', 'listbox');
  list.setAttribute('aria-label', text.picker);
  const option = (entry: LanguageEntry) => {
    const element = document.createElement('div');
    element.className = 'editor-code-language-picker__option';
    element.setAttribute('role', 'option');
    element.setAttribute('aria-selected', String(entry.selected));
    element.dataset.common = String(entry.common);
    element.textContent = entry.label;
    if (entry.unknown) {
      const note = document.createElement('span');
      note.className = 'editor-code-language-picker__note';
      note.textContent = text.unknown;
      element.append(note);
    }
    element.addEventListener('pointerdown', (event) => event.preventDefault());
    element.addEventListener('click', () => setCodeLanguage(context, entry.value));
    return element;
  };
  const show = () => list.replaceChildren(...filterLanguageEntries(entries, search.value).map(option));
  search.addEventListener('input', show);
  search.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const first = filterLanguageEntries(entries, search.value)[0];
    if (first) setCodeLanguage(context, first.value);
  });
  show();
  const cancel = toolbarButton(text.cancel, () => {
    search.value = '';
    context.showActions();
  });
  picker.append(search, list, cancel);
  requestAnimationFrame(() => search.focus());
  return picker;
}

function toggleCodeWrap(context: ToolbarContext, pressed: HTMLButtonElement): void {
  const { element } = context.target;
  const on = !element.classList.contains('tiru-code-wrap');
  element.classList.toggle('tiru-code-wrap', on);
  element.dataset.tiruWrap = String(on);
  pressed.setAttribute('aria-pressed', String(on));
  const text = texts(context.language);
  context.notice(on ? text.wrapOn : text.wrapOff, NOTICE_MS);
}

function copyCode(context: ToolbarContext): void {
  const text = texts(context.language);
  const node = codeNode(context);
  if (!node) return context.notice(text.copyFailed, NOTICE_MS);
  const focused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  copyText(node.textContent)
    .then(() => context.notice(text.copied, COPIED_MS), () => context.notice(text.copyFailed, NOTICE_MS))
    .finally(() => focused?.focus({ preventScroll: true }));
}

export function codeBlockActions(context: ToolbarContext): HTMLElement[] {
  const node = codeNode(context);
  if (!node) return [];
  const text = texts(context.language);
  const current = String(node.attrs.language ?? '');
  const languageButton = toolbarButton(`${text.languageWord} · ${current || text.plain}`, () => context.showPanel(languagePicker(context, current)));
  const wrap = toolbarButton(text.wrap, () => toggleCodeWrap(context, wrap));
  wrap.setAttribute('aria-pressed', String(context.target.element.classList.contains('tiru-code-wrap')));
  return [languageButton, wrap, toolbarButton(text.copy, () => copyCode(context))];
}
