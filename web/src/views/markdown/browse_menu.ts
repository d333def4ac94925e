// The browse insert menu opened by the block handle's "+": the common entries, then the whole
// catalogue by category, moved through with the arrow keys.
import type { UiLanguage } from '../../i18n/translate';
import { ALL_CAPABILITIES, BLOCK_CATEGORIES, blockCommands, commonCommands, isAvailable, labelIn, otherLabel, type BlockCommand } from '../../markdown/editor/block_catalogue';
import type { TableSize } from '../../markdown/editor/block_insert';
import { placeMenu, placeMenuLeft } from '../../markdown/editor/menu_placement';
import { element } from '../../markdown/editor/dom_element';
import { tableSizePicker } from './table_size_picker';
import './browse_menu.css';

export interface BrowseMenuOptions {
  host: HTMLElement;
  anchor: DOMRect;
  language: UiLanguage;
  // Runs the chosen entry; the menu is closed first.
  run(id: string, tableSize?: TableSize): void;
  // Called when the menu closes without running anything.
  onDismiss(): void;
}

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { name: 'Browse insert blocks', title: 'Add a block', subtitle: 'Choose a block type', close: 'Esc to close', common: 'Common' }
    : { name: '浏览插入区块', title: '添加区块', subtitle: '选择要插入的区块类型', close: 'Esc 关闭', common: '常用' };

const MOVES: Record<string, (at: number, last: number) => number> = {
  ArrowUp: (at) => at - 1,
  ArrowDown: (at) => at + 1,
  Home: () => 0,
  End: (_at, last) => last,
};

let openMenu: { close(): void } | null = null;

export const closeBrowseMenu = (): void => openMenu?.close();

export function openBrowseMenu(options: BrowseMenuOptions): void {
  closeBrowseMenu();
  const { language } = options;
  const text = texts(language);
  const scrim = element('div', 'tiru-browse-menu-scrim');
  const menu = element('div', 'tiru-browse-menu');
  menu.setAttribute('role', 'menu');
  menu.setAttribute('aria-label', text.name);
  const header = element('div', 'tiru-browse-menu__header');
  const titles = element('div', 'tiru-browse-menu__titles');
  titles.append(element('div', 'tiru-browse-menu__title', text.title), element('div', 'tiru-browse-menu__subtitle', text.subtitle));
  header.append(titles, element('kbd', 'tiru-browse-menu__close-hint', text.close));
  const groups = element('div', 'tiru-browse-menu__groups');

  const close = (dismissed: boolean) => {
    if (openMenu !== handle) return;
    openMenu = null;
    scrim.remove();
    menu.remove();
    if (dismissed) options.onDismiss();
  };
  const handle = { close: () => close(true) };
  openMenu = handle;

  const run = (command: BlockCommand, tableSize?: TableSize) => {
    if (command.id === 'table' && !tableSize) return openPicker(command);
    close(false);
    options.run(command.id, tableSize);
  };
  const item = (command: BlockCommand, withOther: boolean) => {
    const button = element('button', 'tiru-browse-menu__item');
    button.type = 'button';
    button.setAttribute('role', 'menuitem');
    button.dataset.insert = command.id;
    button.append(element('span', 'tiru-browse-menu__glyph', command.glyph), element('span', 'tiru-browse-menu__label', labelIn(command, language)));
    if (withOther) button.append(element('span', 'tiru-browse-menu__other', otherLabel(command, language)));
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => run(command));
    return button;
  };
  const group = (heading: string, commands: BlockCommand[], withOther: boolean) => {
    const node = element('div', 'tiru-browse-menu__group');
    node.setAttribute('role', 'group');
    node.setAttribute('aria-label', heading);
    node.append(element('div', 'tiru-browse-menu__group-heading', heading), ...commands.map((command) => item(command, withOther)));
    return node;
  };
  const available = blockCommands.filter((command) => isAvailable(command, ALL_CAPABILITIES));
  groups.append(group(text.common, commonCommands().filter((command) => available.includes(command)), false));
  for (const category of BLOCK_CATEGORIES) {
    groups.append(group(language === 'en' ? category.en : category.zh, available.filter((command) => command.category === category.id), true));
  }

  const openPicker = (command: BlockCommand) => {
    const entry = groups.querySelector<HTMLElement>('.tiru-browse-menu__item[data-insert="table"]');
    const picker = tableSizePicker(language, (size) => run(command, size), () => {
      picker.element.remove();
      groups.hidden = false;
      entry?.focus();
    });
    picker.element.addEventListener('keydown', (event) => {
      if (!picker.handleKey(event)) return;
      event.preventDefault();
      event.stopPropagation();
    });
    groups.hidden = true;
    groups.after(picker.element);
    picker.element.querySelector<HTMLElement>('[role="grid"]')?.focus();
  };

  menu.addEventListener('keydown', (event) => {
    if (event.defaultPrevented) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      return close(true);
    }
    const move = MOVES[event.key];
    if (!move) return;
    event.preventDefault();
    const items = [...groups.querySelectorAll<HTMLElement>('.tiru-browse-menu__item')];
    const at = items.indexOf(document.activeElement as HTMLElement);
    items[Math.min(items.length - 1, Math.max(0, move(at, items.length - 1)))]?.focus();
  });
  scrim.addEventListener('pointerdown', () => close(true));

  menu.append(header, groups);
  document.body.append(scrim, menu);
  const hostBox = options.host.getBoundingClientRect();
  const width = Math.min(420, Math.max(272, hostBox.width - 16));
  const viewport = { top: Math.max(hostBox.top, 0) + 8, bottom: Math.min(hostBox.bottom, window.innerHeight) - 8 };
  const placed = placeMenu({ anchor: options.anchor, viewport, preferredHeight: 520, chromeHeight: 102, largestGroupHeight: 418 });
  Object.assign(menu.style, { width: `${width}px`, left: `${placeMenuLeft(hostBox.left, hostBox.right, options.anchor.left, width, 8)}px`, top: `${placed.top}px` });
  menu.dataset.placement = placed.placement;
  groups.style.maxHeight = `${placed.groupMaxHeight}px`;
  groups.querySelector<HTMLElement>('.tiru-browse-menu__item')?.focus();
}
