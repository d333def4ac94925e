// The node toolbar of a code block: opened by a click in the block, it offers the language
// picker, view-only wrapping and copying the code. Any change of the document closes it, so
// it never acts on a block that moved under it.
import { languages } from '@codemirror/language-data';
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { copyText } from '../../bridge/copy_text';
import type { UiLanguage } from '../../i18n/translate';
import { codeLanguageEntries, filterLanguageEntries, type LanguageEntry } from '../../markdown/editor/code_language_list';
import type { ShowNotice } from './editor_notice';
import './code_toolbar.css';

export interface CodeToolbarOptions {
  language: UiLanguage;
  notice: ShowNotice;
}

const CODE_BLOCK = '.milkdown-code-block';
const NOTICE_MS = 2600;
const COPIED_MS = 1500;

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        kind: 'Code block', actions: 'actions', selected: 'selected', close: 'Close node actions', languageWord: 'Language', plain: 'Plain Text', wrap: 'Wrap', copy: 'Copy code',
        picker: 'Choose code language', search: 'Search all languages', searchLabel: 'Search code languages', cancel: 'Cancel', unknown: 'Unknown · preserved',
        updated: 'Code language updated', changed: 'This code block already changed', wrapOn: 'Code wrapping on · view only', wrapOff: 'Code wrapping off · view only',
        copied: 'Code copied', copyFailed: "Couldn't copy · editing is still available",
      }
    : {
        kind: '代码块', actions: '操作', selected: '已选中', close: '关闭节点操作', languageWord: '语言', plain: '纯文本', wrap: '自动换行', copy: '复制代码',
        picker: '选择代码语言', search: '搜索全部语言', searchLabel: '搜索代码语言', cancel: '取消', unknown: '未知值 · 原样保留',
        updated: '代码语言已更新', changed: '这个代码块已经发生变化', wrapOn: '代码自动换行已开启 · 仅当前视图', wrapOff: '代码自动换行已关闭 · 仅当前视图',
        copied: '代码已复制', copyFailed: '复制失败 · 仍可继续编辑',
      };

interface Target {
  pos: number;
  size: number;
  element: HTMLElement;
}

// The code block whose element is or holds the clicked element.
function codeBlockAt(view: EditorView, element: HTMLElement): Target | null {
  let found: Target | null = null;
  view.state.doc.descendants((node: Node, pos) => {
    if (found) return false;
    if (node.type.name !== 'code_block') return true;
    const dom = view.nodeDOM(pos);
    if (dom instanceof HTMLElement && (dom === element || dom.contains(element))) found = { pos, size: node.nodeSize, element: dom };
    return false;
  });
  return found;
}

function button(label: string, onPress: () => void, className = ''): HTMLButtonElement {
  const element = document.createElement('button');
  element.type = 'button';
  element.className = `editor-node-toolbar__button ${className}`.trim();
  element.textContent = label;
  // The editor keeps its selection and focus while the toolbar is used.
  element.addEventListener('pointerdown', (event) => event.preventDefault());
  element.addEventListener('click', onPress);
  return element;
}

export function codeToolbarPlugin(options: CodeToolbarOptions): Plugin {
  const text = texts(options.language);
  return new Plugin({
    view(view) {
      const root = view.dom.parentElement ?? view.dom;
      let target: Target | null = null;
      let frame: HTMLElement | null = null;

      const unmark = (element: HTMLElement) => {
        element.classList.remove('tiru-node-selected');
        element.removeAttribute('aria-current');
        element.removeAttribute('aria-label');
      };
      const close = () => {
        if (target) unmark(target.element);
        target = null;
        frame?.remove();
        frame = null;
      };
      const current = (): { node: Node; target: Target } | null => {
        const node = target && view.state.doc.nodeAt(target.pos);
        return node && target && node.type.name === 'code_block' && node.nodeSize === target.size ? { node, target } : null;
      };

      const place = () => {
        if (!frame || !target) return;
        if (!target.element.isConnected) return close();
        const editor = (root.closest('.editor-canvas') ?? root).getBoundingClientRect();
        const node = target.element.getBoundingClientRect();
        const width = Math.min(560, Math.max(300, editor.width - 16));
        const left = Math.max(editor.left + 8, Math.min(editor.right - width - 8, node.left));
        const top = Math.max(editor.top + 8, Math.min(window.innerHeight - 48, node.top + 4));
        Object.assign(frame.style, { width: `${width}px`, left: `${left}px`, top: `${top}px` });
      };

      const setLanguage = (value: string) => {
        const found = current();
        close();
        if (!found) return options.notice(text.changed, NOTICE_MS);
        view.dispatch(view.state.tr.setNodeAttribute(found.target.pos, 'language', value));
        options.notice(text.updated, NOTICE_MS);
      };
      const toggleWrap = (pressed: HTMLButtonElement) => {
        if (!target) return;
        const on = !target.element.classList.contains('tiru-code-wrap');
        target.element.classList.toggle('tiru-code-wrap', on);
        target.element.dataset.tiruWrap = String(on);
        pressed.setAttribute('aria-pressed', String(on));
        options.notice(on ? text.wrapOn : text.wrapOff, NOTICE_MS);
      };
      const copyCode = () => {
        const found = current();
        if (!found) return options.notice(text.copyFailed, NOTICE_MS);
        const focused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
        copyText(found.node.textContent).then(
          () => options.notice(text.copied, COPIED_MS),
          () => options.notice(text.copyFailed, NOTICE_MS),
        ).finally(() => focused?.focus({ preventScroll: true }));
      };

      const languagePicker = (languageNow: string): HTMLElement => {
        const entries = codeLanguageEntries(languages, languageNow, options.language);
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
          element.dataset.value = entry.value;
          element.textContent = entry.label;
          if (entry.unknown) {
            const note = document.createElement('span');
            note.className = 'editor-code-language-picker__note';
            note.textContent = text.unknown;
            element.append(note);
          }
          element.addEventListener('pointerdown', (event) => event.preventDefault());
          element.addEventListener('click', () => setLanguage(entry.value));
          return element;
        };
        const show = () => list.replaceChildren(...filterLanguageEntries(entries, search.value).map(option));
        search.addEventListener('input', show);
        search.addEventListener('keydown', (event) => {
          if (event.key !== 'Enter') return;
          event.preventDefault();
          const first = filterLanguageEntries(entries, search.value)[0];
          if (first) setLanguage(first.value);
        });
        show();
        const cancel = button(text.cancel, () => {
          search.value = '';
          showActions();
        });
        picker.append(search, list, cancel);
        requestAnimationFrame(() => search.focus());
        return picker;
      };

      const showActions = () => {
        const found = current();
        if (!frame || !found) return close();
        const languageNow = String(found.node.attrs.language ?? '');
        const wrapped = found.target.element.classList.contains('tiru-code-wrap');
        const languageButton = button(`${text.languageWord} · ${languageNow || text.plain}`, () => frame?.querySelector('.editor-node-toolbar__body')?.replaceChildren(languagePicker(languageNow)));
        const wrap = button(text.wrap, () => toggleWrap(wrap));
        wrap.setAttribute('aria-pressed', String(wrapped));
        const copy = button(text.copy, copyCode);
        frame.querySelector('.editor-node-toolbar__body')!.replaceChildren(languageButton, wrap, copy);
      };

      const open = (found: Target) => {
        close();
        target = found;
        found.element.classList.add('tiru-node-selected');
        found.element.setAttribute('aria-current', 'true');
        found.element.setAttribute('aria-label', `${text.kind} ${text.selected}`);
        frame = document.createElement('div');
        frame.className = 'editor-node-toolbar';
        frame.setAttribute('role', 'toolbar');
        frame.dataset.kind = 'code';
        frame.setAttribute('aria-label', `${text.kind} ${text.actions}`);
        const header = document.createElement('div');
        header.className = 'editor-node-toolbar__header';
        const title = document.createElement('span');
        title.textContent = text.kind;
        const closeButton = button('×', close, 'editor-node-toolbar__close');
        closeButton.setAttribute('aria-label', text.close);
        header.append(title, closeButton);
        const body = document.createElement('div');
        body.className = 'editor-node-toolbar__body';
        frame.append(header, body);
        document.body.append(frame);
        showActions();
        place();
      };

      const onClick = (event: MouseEvent) => {
        const element = event.target as HTMLElement | null;
        if (!element || frame?.contains(element)) return;
        const block = element.closest?.(CODE_BLOCK);
        // The block's own tools (its language menu, copy and preview buttons) act by themselves.
        if (!block || element.closest('button, input, .tools, .language-picker, .preview-panel')) return;
        const selection = window.getSelection();
        if (selection && !selection.isCollapsed && selection.anchorNode && block.contains(selection.anchorNode)) return close();
        const found = codeBlockAt(view, block as HTMLElement);
        if (found) open(found);
        else close();
      };
      const onPressElsewhere = (event: PointerEvent) => {
        const element = event.target as Element | null;
        if (!frame || frame.contains(element) || element?.closest?.(CODE_BLOCK)) return;
        close();
      };
      const onKeyDown = (event: KeyboardEvent) => {
        if (event.key !== 'Escape' || !frame) return;
        event.preventDefault();
        event.stopPropagation();
        close();
      };
      root.addEventListener('click', onClick, true);
      document.addEventListener('pointerdown', onPressElsewhere, true);
      window.addEventListener('keydown', onKeyDown, true);
      window.addEventListener('resize', place);
      document.addEventListener('scroll', place, true);
      return {
        update(updated, previous) {
          if (frame && updated.state.doc !== previous.doc) close();
        },
        destroy() {
          close();
          root.removeEventListener('click', onClick, true);
          document.removeEventListener('pointerdown', onPressElsewhere, true);
          window.removeEventListener('keydown', onKeyDown, true);
          window.removeEventListener('resize', place);
          document.removeEventListener('scroll', place, true);
        },
      };
    },
  });
}
