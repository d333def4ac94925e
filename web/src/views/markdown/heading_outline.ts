// The heading outline beside the block editor: a toggle, and a panel listing the headings
// with a button to go to each and one to fold its section (view only).
import { Plugin, TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { element } from '../../markdown/editor/dom_element';
import { outlineEntries, sameOutline, type OutlineEntry } from '../../markdown/editor/heading_outline';
import { foldedHeadings, foldTransaction, sectionBlocks } from '../../markdown/editor/section_fold';

const TEXTS = {
  en: {
    toggle: 'Outline', panel: 'Document outline', derived: 'Derived from headings', empty: 'Add headings to build an outline',
    footer: 'View only · resets after closing the document', untitled: 'Untitled heading',
    collapse: 'Collapse ', expand: 'Expand ', collapseTip: 'Collapse section', expandTip: 'Expand section',
  },
  zh: {
    toggle: '目录', panel: '文档目录', derived: '根据标题实时生成', empty: '添加标题后会显示目录',
    footer: '仅当前视图 · 关闭文档后重置', untitled: '未命名标题',
    collapse: '折叠', expand: '展开', collapseTip: '折叠章节', expandTip: '展开章节',
  },
};

const PANEL_ID = 'tiru-heading-outline-list';
const OPEN_CLASS = 'has-outline-open';

export interface HeadingOutlineOptions {
  // The editor's frame; the outline sits at its top and marks it while open.
  canvas: HTMLElement;
  language: UiLanguage;
}

// Buttons that act on the editor without taking the caret away from it.
function keepFocus(button: HTMLButtonElement): HTMLButtonElement {
  button.type = 'button';
  button.addEventListener('mousedown', (event) => event.preventDefault());
  return button;
}

// The folded headings whose sections hide the block at `pos`.
const foldsHiding = (view: EditorView, pos: number) =>
  foldedHeadings(view.state).filter((heading) => sectionBlocks(view.state.doc, heading).some((block) => block.pos === pos));

const isHeadingAt = (view: EditorView, pos: number) => view.state.doc.nodeAt(pos)?.type.name === 'heading';

function goTo(view: EditorView, pos: number): void {
  for (const heading of foldsHiding(view, pos)) view.dispatch(foldTransaction(view.state, { type: 'toggle', pos: heading }));
  view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, pos + 1)).setMeta('addToHistory', false));
  const dom = view.nodeDOM(pos);
  if (dom instanceof HTMLElement) dom.scrollIntoView({ behavior: 'smooth', block: 'center' });
  view.focus();
}

export function headingOutlinePlugin({ canvas, language }: HeadingOutlineOptions): Plugin {
  const text = TEXTS[language === 'en' ? 'en' : 'zh'];
  return new Plugin({
    view(view) {
      const root = element('div', 'editor-heading-outline');
      const toggle = keepFocus(element('button', 'editor-heading-outline__toggle'));
      toggle.setAttribute('aria-controls', PANEL_ID);
      toggle.setAttribute('aria-expanded', 'false');
      const count = element('span', 'editor-heading-outline__count');
      toggle.append(element('span', 'editor-heading-outline__glyph', '☷'), element('span', 'editor-heading-outline__label', text.toggle), count);
      const panel = element('nav', 'editor-heading-outline__panel');
      panel.id = PANEL_ID;
      panel.setAttribute('aria-label', text.panel);
      panel.hidden = true;
      const header = element('div', 'editor-heading-outline__header');
      header.append(element('strong', '', text.panel), element('span', 'editor-heading-outline__hint', text.derived));
      const empty = element('p', 'editor-heading-outline__empty', text.empty);
      const list = element('ol', 'editor-heading-outline__entries');
      panel.append(header, empty, list, element('div', 'editor-heading-outline__footer', text.footer));
      root.append(toggle, panel);
      canvas.prepend(root);

      const setOpen = (open: boolean) => {
        panel.hidden = !open;
        toggle.setAttribute('aria-expanded', String(open));
        canvas.classList.toggle(OPEN_CLASS, open);
      };
      toggle.addEventListener('click', () => setOpen(toggle.getAttribute('aria-expanded') !== 'true'));

      let entries: OutlineEntry[] = [];
      let folded: number[] = [];
      const entryRow = (entry: OutlineEntry): HTMLLIElement => {
        const shown = entry.text || text.untitled;
        const isFolded = folded.includes(entry.pos);
        const row = element('li', 'editor-heading-outline__entry');
        row.dataset.level = String(entry.level);
        row.dataset.folded = String(isFolded);
        const go = keepFocus(element('button', 'editor-heading-outline__go'));
        go.title = shown;
        go.append(element('span', 'editor-heading-outline__level', `H${entry.level}`), element('span', 'editor-heading-outline__text', shown));
        go.addEventListener('click', () => void (isHeadingAt(view, entry.pos) && goTo(view, entry.pos)));
        const fold = keepFocus(element('button', 'editor-heading-outline__fold', '⌄'));
        fold.setAttribute('aria-pressed', String(isFolded));
        fold.setAttribute('aria-label', `${isFolded ? text.expand : text.collapse}${shown}`);
        fold.title = isFolded ? text.expandTip : text.collapseTip;
        fold.addEventListener('click', () => isHeadingAt(view, entry.pos) && view.dispatch(foldTransaction(view.state, { type: 'toggle', pos: entry.pos })));
        row.append(go, fold);
        return row;
      };
      // Rebuilds the list only when an entry or the folded set changed.
      const render = (always = false) => {
        frame = 0;
        const nextEntries = outlineEntries(view.state.doc);
        const nextFolded = foldedHeadings(view.state);
        if (!always && sameOutline(entries, nextEntries) && nextFolded.join() === folded.join()) return;
        entries = nextEntries;
        folded = nextFolded;
        count.textContent = String(entries.length);
        empty.hidden = entries.length > 0;
        list.replaceChildren(...entries.map(entryRow));
      };
      let frame = 0;
      render(true);
      return {
        update(_view, previous) {
          if (frame || (view.state.doc === previous.doc && foldedHeadings(view.state) === foldedHeadings(previous))) return;
          frame = requestAnimationFrame(() => render());
        },
        destroy() {
          cancelAnimationFrame(frame);
          root.remove();
          canvas.classList.remove(OPEN_CLASS);
        },
      };
    },
  });
}
