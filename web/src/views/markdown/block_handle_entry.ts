// The block handle's entry button names the block beside it and says what it does; the
// whole handle stays away from the page title.
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { blockTypeLabel, blockTypeOf } from '../../markdown/editor/block_types';
import { pageTitle } from '../../markdown/editor/page_title';
import { offersAdd } from './add_block_button';

const isMac = () => /Mac|iPhone|iPad/.test(navigator.platform);

export function entryHint(language: UiLanguage, mac: boolean): string {
  const shortcut = mac ? '⌘/' : 'Ctrl+/';
  return language === 'en'
    ? ['Drag to reorder', `${shortcut} opens the current block menu`, 'Cmd/Ctrl-click to select multiple'].join(' · ')
    : ['拖动调整顺序', `${shortcut} 打开当前区块菜单`, '⌘/Ctrl 点按多选'].join(' · ');
}

// Brings the handle up to date for the top-level block at `index`.
export function describeHandle(view: EditorView, handle: HTMLElement, index: number, language: UiLanguage, newDocument: boolean): void {
  const { doc } = view.state;
  const block = doc.maybeChild(index);
  handle.toggleAttribute('data-tiru-beside-title', pageTitle(doc)?.index === index);
  handle.dataset.pointerReorder = 'true';
  const add = handle.querySelector<HTMLElement>('.operation-item:first-child');
  if (add) {
    const offered = offersAdd(view, index, newDocument);
    add.toggleAttribute('data-tiru-unavailable', !offered);
    add.setAttribute('role', 'button');
    add.tabIndex = offered ? 0 : -1;
    add.setAttribute('aria-hidden', String(!offered));
    add.setAttribute('aria-label', language === 'en' ? 'Add block' : '添加区块');
  }
  const entry = handle.querySelector<HTMLElement>('.operation-item:last-child');
  if (!block || !entry) return;
  const type = blockTypeOf(block);
  entry.classList.add('tiru-block-entry');
  entry.dataset.blockType = type.id;
  entry.setAttribute('role', 'button');
  entry.tabIndex = 0;
  entry.setAttribute('aria-haspopup', 'menu');
  entry.setAttribute('aria-keyshortcuts', 'Enter Space');
  entry.setAttribute('aria-label', `${blockTypeLabel(type.id, language)} · ${language === 'en' ? 'Block actions and drag' : '区块操作与拖动'}`);
  entry.setAttribute('aria-description', entryHint(language, isMac()));
  let glyph = entry.querySelector<HTMLElement>('.tiru-block-entry__type');
  if (!glyph) {
    glyph = document.createElement('span');
    glyph.className = 'tiru-block-entry__type';
    glyph.setAttribute('aria-hidden', 'true');
    entry.prepend(glyph);
  }
  glyph.textContent = type.glyph;
  entry.querySelector('svg')?.classList.add('tiru-block-entry__grip');
}
