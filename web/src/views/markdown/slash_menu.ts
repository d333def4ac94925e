// The slash insert menu: typing "/" in an empty block lists the insert catalogue, filtered by
// what follows the slash; the keys belong to the menu while it is open.
import { Plugin } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { element } from '../../markdown/editor/dom_element';
import { BLOCK_CATEGORIES, labelIn, otherLabel, searchBlockCommands, type BlockCommand } from '../../markdown/editor/block_catalogue';
import { placeMenu } from '../../markdown/editor/menu_placement';
import { slashQuery, startsWithSlash } from '../../markdown/editor/slash_trigger';
import type { TableSize } from '../../markdown/editor/block_insert';
import { activeSurface, slashMenuMayShow } from './surface_owner';
import { tableSizePicker, type TableSizePicker } from './table_size_picker';

export const MENU_ID = 'tiru-slash-command-menu';
const OPTION_PREFIX = 'tiru-slash-command-';
const AFTER_COMPOSITION_MS = 50;

export interface SlashMenuOptions {
  host: HTMLElement;
  language: UiLanguage;
  newDocument: boolean;
  // Runs an entry from the menu; the menu is closed first.
  insert(view: EditorView, id: string, tableSize?: TableSize): void;
  // Other overlays close when the menu opens.
  onOpen?(): void;
}

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { name: 'Search insert blocks', search: 'Search commands', hint: 'Type to filter blocks', navigate: 'Navigate', insert: 'Insert', close: 'Close', count: (n: number) => `${n} ${n === 1 ? 'result' : 'results'}`, none: (q: string) => `No command for “${q}” · Esc to close` }
    : { name: '搜索插入区块', search: '搜索命令', hint: '继续输入可筛选区块', navigate: '选择', insert: '插入', close: '关闭', count: (n: number) => `${n} 个结果`, none: (q: string) => `没有“${q}”命令 · Esc 关闭` };

const NAVIGATION = new Set(['ArrowUp', 'ArrowDown', 'Home', 'End']);

// Results in the order they are shown: by category, each keeping the ranking.
const shownOrder = (results: BlockCommand[]) => BLOCK_CATEGORIES.flatMap((category) => results.filter((command) => command.category === category.id));

class SlashMenu {
  private readonly menu: HTMLElement;
  private query: string | null = null;
  private results: BlockCommand[] = [];
  private active = 0;
  private frame = 0;
  private compositionEnded = -Infinity;
  private picker: TableSizePicker | null = null;
  private ignoreClick = false;
  // The block and text Escape closed the menu on: it stays closed until either changes.
  private dismissed: string | null = null;
  private readonly text;

  constructor(
    private readonly view: EditorView,
    private readonly options: SlashMenuOptions,
  ) {
    this.text = texts(options.language);
    this.menu = element('div', 'tiru-slash-menu');
    this.menu.id = MENU_ID;
    this.menu.setAttribute('role', 'listbox');
    this.menu.setAttribute('aria-label', this.text.name);
    this.menu.hidden = true;
    this.menu.addEventListener('mousedown', (event) => event.preventDefault());
    options.host.append(this.menu);
    window.addEventListener('keydown', this.onKeyDown, true);
    view.dom.addEventListener('keyup', this.schedule);
    view.dom.addEventListener('compositionend', this.onCompositionEnd);
    view.dom.addEventListener('compositionstart', this.schedule);
  }

  get isOpen(): boolean {
    return this.query !== null;
  }

  readonly schedule = (): void => {
    if (!this.frame) this.frame = requestAnimationFrame(this.check);
  };

  private readonly onCompositionEnd = (): void => {
    this.compositionEnded = performance.now();
    this.schedule();
  };

  private readonly check = (): void => {
    this.frame = 0;
    if (this.view.isDestroyed) return;
    const query = this.view.composing ? null : slashQuery(this.view.state, this.options.newDocument);
    if (query === null || this.dismissed === this.blockKey()) return this.close();
    this.dismissed = null;
    if (!this.view.hasFocus() && !this.isOpen) return;
    if (!slashMenuMayShow(activeSurface(this.view))) return this.close();
    if (query !== this.query) this.active = 0;
    const opening = !this.isOpen;
    this.query = query;
    this.results = shownOrder(searchBlockCommands(query, this.options.language));
    this.active = Math.min(this.active, Math.max(0, this.results.length - 1));
    if (opening) this.options.onOpen?.();
    this.render();
  };

  private blockKey(): string {
    const { $from } = this.view.state.selection;
    return `${$from.start()}:${$from.parent.textContent}`;
  }

  close(): void {
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = 0;
    if (!this.isOpen) return;
    this.query = null;
    this.picker = null;
    this.menu.hidden = true;
    this.menu.replaceChildren();
    this.options.host.classList.remove('has-slash-insert-menu');
    for (const name of ['aria-haspopup', 'aria-controls', 'aria-expanded', 'aria-activedescendant']) this.view.dom.removeAttribute(name);
  }

  private run(command: BlockCommand | undefined): void {
    if (!command) return;
    if (command.id === 'table' && !this.picker) return this.openPicker();
    const size = this.picker?.size();
    this.close();
    this.options.insert(this.view, command.id, size);
  }

  private openPicker(): void {
    this.picker = tableSizePicker(
      this.options.language,
      () => this.run(this.results.find((command) => command.id === 'table')),
      () => {
        this.picker = null;
        this.render();
      },
    );
    this.render();
  }

  private readonly onKeyDown = (event: KeyboardEvent): void => {
    if (!this.isOpen) return;
    if (this.picker) {
      if (this.picker.handleKey(event)) this.swallow(event);
      return;
    }
    if (event.key === 'Escape') {
      this.swallow(event);
      this.dismissed = this.blockKey();
      this.close();
      this.view.focus();
      return;
    }
    if (NAVIGATION.has(event.key)) {
      this.swallow(event);
      const last = Math.max(0, this.results.length - 1);
      const next = { ArrowUp: this.active - 1, ArrowDown: this.active + 1, Home: 0, End: last }[event.key]!;
      this.active = Math.min(last, Math.max(0, next));
      this.render();
      return;
    }
    if (event.key !== 'Enter' || this.results.length === 0) return;
    this.swallow(event);
    const composing = this.view.composing || event.isComposing || event.keyCode === 229 || performance.now() - this.compositionEnded < AFTER_COMPOSITION_MS;
    if (!composing) this.run(this.results[this.active]);
  };

  private swallow(event: KeyboardEvent): void {
    event.preventDefault();
    event.stopImmediatePropagation();
  }

  private render(): void {
    const { view, menu, text } = this;
    const query = this.query ?? '';
    this.options.host.classList.add('has-slash-insert-menu');
    view.dom.setAttribute('aria-haspopup', 'listbox');
    view.dom.setAttribute('aria-controls', MENU_ID);
    view.dom.setAttribute('aria-expanded', 'true');
    const activeCommand = this.results[this.active];
    if (activeCommand) view.dom.setAttribute('aria-activedescendant', OPTION_PREFIX + activeCommand.id);
    else view.dom.removeAttribute('aria-activedescendant');

    const header = element('div', 'tiru-slash-menu__header');
    header.append(element('span', 'tiru-slash-menu__query', query === '' ? text.search : `/${query}`), element('span', 'tiru-slash-menu__hint', text.hint));
    const status = element('div', 'tiru-slash-menu__status', text.count(this.results.length));
    status.setAttribute('role', 'status');
    status.setAttribute('aria-live', 'polite');
    const groups = element('div', 'tiru-slash-menu__groups');
    if (this.results.length === 0) groups.append(element('div', 'tiru-slash-menu__empty', text.none(query)));
    for (const category of BLOCK_CATEGORIES) {
      const commands = this.results.filter((command) => command.category === category.id);
      if (commands.length === 0) continue;
      const group = element('div', 'tiru-slash-menu__group');
      group.setAttribute('role', 'group');
      const heading = this.options.language === 'en' ? category.en : category.zh;
      group.setAttribute('aria-label', heading);
      group.append(element('div', 'tiru-slash-menu__group-heading', heading));
      for (const command of commands) group.append(this.option(command));
      groups.append(group);
    }
    const footer = element('div', 'tiru-slash-menu__footer');
    for (const [key, label] of [['↑↓', text.navigate], ['↵', text.insert], ['Esc', text.close]] as const) {
      const hint = element('span', 'tiru-slash-menu__key-hint');
      hint.append(element('kbd', '', key), ` ${label}`);
      footer.append(hint);
    }
    menu.replaceChildren(header, status, this.picker ? this.picker.element : groups, footer);
    menu.hidden = false;
    this.place(groups);
    if (this.picker) this.picker.element.querySelector<HTMLElement>('[role="grid"]')?.focus({ preventScroll: true });
    menu.querySelector(`#${OPTION_PREFIX}${activeCommand?.id}`)?.scrollIntoView?.({ block: 'nearest' });
  }

  private option(command: BlockCommand): HTMLElement {
    const { language } = this.options;
    const option = element('div', 'tiru-slash-menu__option');
    option.id = OPTION_PREFIX + command.id;
    option.setAttribute('role', 'option');
    const index = this.results.indexOf(command);
    option.setAttribute('aria-selected', String(index === this.active));
    option.append(
      element('span', 'tiru-slash-menu__glyph', command.glyph),
      element('span', 'tiru-slash-menu__label', labelIn(command, language)),
      element('span', 'tiru-slash-menu__other', otherLabel(command, language)),
      element('kbd', 'tiru-slash-menu__initials', command.search.initials),
    );
    option.addEventListener('pointerenter', () => {
      if (this.active === index) return;
      this.active = index;
      this.render();
    });
    option.addEventListener('mouseup', (event) => {
      if (event.button !== 0) return;
      this.ignoreClick = true;
      this.run(command);
    });
    option.addEventListener('click', (event) => {
      if (this.ignoreClick) event.preventDefault();
      this.ignoreClick = false;
    });
    return option;
  }

  private place(groups: HTMLElement): void {
    const hostBox = this.options.host.getBoundingClientRect();
    const width = Math.min(344, Math.max(232, hostBox.width - 16));
    const caret = this.view.coordsAtPos(this.view.state.selection.from);
    const left = Math.min(Math.max(caret.left, hostBox.left + 8), hostBox.right - width - 8);
    const viewport = { top: Math.max(hostBox.top, 0) + 8, bottom: Math.min(hostBox.bottom, window.innerHeight) - 8 };
    const placed = placeMenu({ anchor: { top: caret.top, bottom: caret.bottom }, viewport, preferredHeight: 430, chromeHeight: 78, largestGroupHeight: 352 });
    Object.assign(this.menu.style, { position: 'fixed', width: `${width}px`, left: `${left}px`, top: `${placed.top}px` });
    this.menu.dataset.placement = placed.placement;
    groups.style.maxHeight = `${placed.groupMaxHeight}px`;
  }

  destroy(): void {
    this.close();
    window.removeEventListener('keydown', this.onKeyDown, true);
    this.view.dom.removeEventListener('keyup', this.schedule);
    this.view.dom.removeEventListener('compositionend', this.onCompositionEnd);
    this.view.dom.removeEventListener('compositionstart', this.schedule);
    this.menu.remove();
  }
}

// The ready-made editor's own slash menu would open on the same "/": it is hidden and told to
// close whenever it shows for a slash query, so its keys never compete with this menu's.
export function suppressFrameworkSlashMenu(host: HTMLElement, view: EditorView, hide: () => void): () => void {
  const observer = new MutationObserver(() => {
    const menu = host.querySelector<HTMLElement>('.milkdown-slash-menu');
    if (!menu) return;
    const suppress = startsWithSlash(view.state);
    if (menu.hasAttribute('data-tiru-suppressed') !== suppress) menu.toggleAttribute('data-tiru-suppressed', suppress);
    if (suppress && menu.dataset.show === 'true') hide();
  });
  observer.observe(host, { subtree: true, attributes: true, attributeFilter: ['data-show'] });
  return () => observer.disconnect();
}

// The menu as an editor plug-in: it sees every change of the document and the selection.
export function slashMenuPlugin(options: SlashMenuOptions): Plugin {
  return new Plugin({
    view(view) {
      const menu = new SlashMenu(view, options);
      return {
        update: () => menu.schedule(),
        destroy: () => menu.destroy(),
      };
    },
  });
}
