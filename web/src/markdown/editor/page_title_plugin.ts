// Marks the page title for styling and assistive technology, offers a button that creates
// one when the document has none, and keeps a pasted text's first line only in the title.
import { Plugin, PluginKey } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet, type EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate.ts';
import { pageTitle, setPageTitle } from './page_title.ts';
import { titlePasteRule } from './title_paste.ts';

export const pageTitleKey = new PluginKey('tiru-page-title');

const titleLabel = (text: string) => {
  const shown = text.trim();
  return shown === '' ? '页面标题：无标题 / Page title: Untitled' : `页面标题：${shown} / Page title: ${shown}`;
};

function placeholderButton(view: EditorView, language: UiLanguage): HTMLElement {
  const button = document.createElement('button');
  button.type = 'button';
  button.className = 'tiru-page-title-placeholder';
  button.dataset.tiruPageTitlePlaceholder = '1';
  button.contentEditable = 'false';
  button.textContent = language === 'en' ? 'Untitled' : '无标题';
  button.setAttribute('aria-label', language === 'en' ? 'Create page title' : '创建页面标题');
  // A press on the button never moves the caret.
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', (event) => {
    event.preventDefault();
    view.dispatch(setPageTitle(view.state, ''));
    view.focus();
  });
  return button;
}

export function pageTitlePlugin(language: UiLanguage): Plugin {
  const paste = titlePasteRule();
  return new Plugin({
    key: pageTitleKey,
    appendTransaction: paste.appendTransaction,
    props: {
      handleDOMEvents: { paste: paste.paste },
      decorations(state) {
        const title = pageTitle(state.doc);
        if (!title) {
          return DecorationSet.create(state.doc, [Decoration.widget(0, (view) => placeholderButton(view, language), { side: -1, key: `title-placeholder-${language}` })]);
        }
        return DecorationSet.create(state.doc, [
          Decoration.node(title.pos, title.pos + title.size, {
            class: 'tiru-page-title',
            'data-tiru-page-title': '1',
            'data-tiru-page-title-empty': String(title.empty),
            role: 'heading',
            'aria-level': '1',
            'aria-label': titleLabel(title.text),
          }),
        ]);
      },
    },
  });
}
