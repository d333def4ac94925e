// The block menu: turn a top-level block into another type, copy, duplicate, move, add a
// block below or delete, for one block or every selected block.
import type { Node } from '@milkdown/kit/prose/model';
import { Selection, TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { ALL_CAPABILITIES, BLOCK_CATEGORIES, blockCommands, isAvailable, labelIn, type BlockCommand } from '../../markdown/editor/block_catalogue';
import { canTurnInto, conversionType, convertListRange, turnBlockInto, type ConvertibleType } from '../../markdown/editor/block_conversion';
import type { RichLinkKind, TableSize } from '../../markdown/editor/block_insert';
import { actionLabel, actionMatches, catalogueMatches, CONTENT_ACTIONS, SHORTCUT_TEXT, TURN_INTO_ALL, TURN_INTO_SHORTCUTS, type BlockMenuAction } from '../../markdown/editor/block_menu_items';
import { blockNodes, blockPosition, blocksMarkdown, canMove, deleteBlocks, duplicateBlocks, holdsFoldedHeading, isProtectedBlock, moveOneStep, moveStart } from '../../markdown/editor/block_operations';
import { blockTypeEntry } from '../../markdown/editor/block_types';
import { listSnapshot, type ListSnapshot } from '../../markdown/editor/list_drop';
import { canMoveItems, deleteItems, duplicateItems, itemRun, itemsAsList, lineRun, moveItems, runNodes } from '../../markdown/editor/list_item_operations';
import { changeListLevel, listLevelAvailability } from '../../markdown/editor/list_levels';
import { RICH_LINK_KINDS } from '../../markdown/editor/link_rules';
import { placeImagesInRow } from '../../markdown/editor/layout_commands';
import { copyBlocks } from './block_clipboard';
import type { ShowNotice } from './editor_notice';
import { markBlockState, unmarkBlockState } from './block_state_marks';
import { requestInsert } from './insert_request';
import { element } from '../../markdown/editor/dom_element';
import type { ListLine } from './list_targets';
import { tableSizePicker } from './table_size_picker';
import './block_menu.css';

export interface BlockMenuContext {
  view: EditorView;
  language: UiLanguage;
  newDocument: boolean;
  notice: ShowNotice;
  statusElement(): HTMLElement | null;
  // The Markdown of a document, as it goes to the clipboard.
  write(document: Node): string;
  documentPath: string | null;
  openRichLink(kind: RichLinkKind, at: number | null): boolean;
  clearBlockSelection(): void;
}

const texts = (language: UiLanguage) =>
  language === 'en'
    ? {
        menu: (n: number) => (n > 1 ? `${n} selected blocks` : 'Block actions'),
        head: (n: number) => (n > 1 ? `${n} blocks` : 'Block'),
        scope: (n: number) => (n > 1 ? `Applies to ${n} selected blocks` : 'Applies to 1 block'),
        turnInto: 'Turn into', search: 'Search actions…', structure: 'Structure', listNote: 'Portable Markdown list hierarchy', themeNote: 'Alignment and color follow the document theme',
        content: 'Content', addBelow: 'Add below', none: 'No matching actions', open: 'Block actions open',
        copied: 'Block copied', copiedMany: (n: number) => `${n} blocks copied`, copyFailed: "Couldn't copy block", targetGone: 'The target block changed; nothing was inserted', failed: 'Block action failed',
        levelGone: 'This list level can no longer be changed',
      }
    : {
        menu: (n: number) => (n > 1 ? `${n} 个已选区块` : '区块操作'),
        head: (n: number) => (n > 1 ? `${n} 个区块` : '区块'),
        scope: (n: number) => (n > 1 ? `将应用于 ${n} 个已选区块` : '将应用于 1 个区块'),
        turnInto: '转换为', search: '搜索操作…', structure: '结构', listNote: '可移植的 Markdown 列表层级', themeNote: '对齐与颜色跟随文档主题',
        content: '内容', addBelow: '下方添加', none: '没有匹配的操作', open: '区块操作已打开',
        copied: '区块已复制', copiedMany: (n: number) => `已复制 ${n} 个区块`, copyFailed: '区块复制失败', targetGone: '目标区块已变化，未插入内容', failed: '区块操作没有完成',
        levelGone: '当前列表层级已无法更改',
      };

const AFTER_COMPOSITION_MS = 50;
const MOVE_KEYS = new Set(['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'Tab']);

// The page's block elements, for the overlay and the menu-target state.
const blockElements = (view: EditorView, indices: readonly number[]) =>
  indices.map((index) => view.nodeDOM(blockPosition(view.state.doc, index))).filter((node): node is HTMLElement => node instanceof HTMLElement);

// Where the menu stands beside its anchor, kept inside the window.
export const blockMenuPlace = (anchor: { right: number; top: number }, window: { width: number; height: number }) => ({
  left: Math.max(10, Math.min(window.width - 250, anchor.right + 7)),
  top: Math.max(10, Math.min(window.height - 430, anchor.top - 4)),
});

let openMenu: { close(): void } | null = null;

export const closeBlockMenu = (): void => openMenu?.close();

// The list items a menu opened from a list item acts on for raising and lowering.
export interface ListTarget {
  listPos: number;
  snapshot: ListSnapshot;
  ids: readonly string[];
}

// Opens the menu for the blocks at `indices` (already widened by folded sections), for the
// targeted items of a list, or for one line of a list item; answers whether it opened.
export function openBlockMenu(context: BlockMenuContext, indices: readonly number[], anchor: { right: number; top: number }, target: ListTarget | ListLine | null = null): boolean {
  const { view, language, newDocument } = context;
  const { doc } = view.state;
  const set = [...new Set(indices)].sort((a, b) => a - b);
  if (set.length === 0 || set.some((index) => index >= doc.childCount || isProtectedBlock(doc, index, newDocument))) return false;
  closeBlockMenu();
  const text = texts(language);
  const list = target && 'ids' in target ? target : null;
  const line = target && !('ids' in target) ? target : null;
  const count = list ? list.ids.length : set.length;
  const first = doc.child(set[0]!);
  const convertible = count === 1 && canTurnInto(first);
  const current = count === 1 ? conversionType(first) : null;
  const isListBlock = current === 'bullet' || current === 'ordered' || current === 'todo';
  // The targeted list items or line, read again from the document whenever an action runs.
  const currentRun = () => {
    if (line) return lineRun(view.state.doc, line.pos);
    const snapshot = list && listSnapshot(view.state.doc, list.listPos);
    return snapshot ? itemRun(view.state.doc, snapshot, list!.ids) : null;
  };
  const openedRun = currentRun();
  const canGo = (direction: 'up' | 'down') =>
    openedRun ? canMoveItems(openedRun, direction) : count === 1 ? canMove(set[0]!, doc.childCount, newDocument, direction) : moveStart(view.state, set, newDocument, direction) !== null;
  // The block after which "Add below" inserts, found again by identity when it runs.
  const anchorBlock = doc.child(set[set.length - 1]!);

  const backdrop = element('div', 'tiru-block-menu-backdrop');
  const menu = element('div', 'tiru-block-menu');
  menu.setAttribute('role', 'menu');
  menu.setAttribute('aria-label', text.menu(count));
  const targetPositions = list ? list.snapshot.entries.filter((entry) => list.ids.includes(entry.id)).map((entry) => entry.pos) : line ? [line.pos] : null;
  const targets = targetPositions
    ? targetPositions.map((pos) => view.nodeDOM(pos)).filter((node): node is HTMLElement => node instanceof HTMLElement)
    : blockElements(view, set);
  for (const target of targets) markBlockState(target, 'block-menu-target');
  const overlay = element('div', 'editor-block-menu-target-overlay block-menu-target');
  overlay.setAttribute('role', 'status');
  overlay.setAttribute('aria-label', text.open);
  const boxes = targets.map((target) => target.getBoundingClientRect());
  if (boxes.length > 0) {
    const left = Math.min(...boxes.map((box) => box.left)) - 4;
    const top = Math.min(...boxes.map((box) => box.top)) - 2;
    Object.assign(overlay.style, { left: `${left}px`, top: `${top}px`, width: `${Math.max(...boxes.map((box) => box.right)) + 4 - left}px`, height: `${Math.max(...boxes.map((box) => box.bottom)) + 2 - top}px` });
  }
  const status = context.statusElement();
  if (status) status.textContent = text.open;

  let composingUntil = 0;
  let searchComposing = false;
  const close = (restoreCaret: boolean) => {
    if (openMenu !== handle) return;
    openMenu = null;
    backdrop.remove();
    menu.remove();
    overlay.remove();
    for (const target of targets) unmarkBlockState(target, 'block-menu-target');
    if (status && status.textContent === text.open) status.textContent = '';
    if (!restoreCaret) return;
    const putCaret = () => {
      const index = Math.min(set[0]!, view.state.doc.childCount - 1);
      const pos = blockPosition(view.state.doc, index);
      view.dispatch(view.state.tr.setSelection(Selection.near(view.state.doc.resolve(Math.min(pos + 1, view.state.doc.content.size)))));
      view.focus();
    };
    putCaret();
    window.setTimeout(() => view.dom.isConnected && putCaret(), 80);
  };
  const handle = { close: () => close(false) };
  openMenu = handle;

  // Every action re-reads its blocks: a changed document refuses it without a word.
  const types = set.map((index) => doc.child(index).type);
  const stillSame = () => {
    const now = view.state.doc;
    return now.childCount === doc.childCount && set.every((index, at) => now.child(index).type === types[at] && !isProtectedBlock(now, index, newDocument));
  };
  const act = (run: () => void) => {
    close(false);
    try {
      if (stillSame()) run();
    } catch {
      context.notice(text.failed, 2600);
    }
    if (count > 1) context.clearBlockSelection();
    view.focus();
  };
  const runAction = (action: BlockMenuAction) =>
    act(() => {
      const { state } = view;
      if (action === 'list-lift' || action === 'list-sink') return changeLevel(action === 'list-lift' ? 'lift' : 'sink');
      if (list || line) return itemAction(action);
      if (action === 'image-side-by-side') return dispatch(placeImagesInRow(state, set));
      if (action === 'copy') return copy();
      if (action === 'delete') return dispatch(deleteBlocks(state, set));
      if (action === 'duplicate') return dispatch(duplicateBlocks(state, set));
      if (action === 'move-up' || action === 'move-down') return dispatch(moveOneStep(state, set, newDocument, action === 'move-up' ? 'up' : 'down'));
      dispatch(turnBlockInto(state, set[0]!, action as ConvertibleType));
    });
  // Actions on targeted list items or a line; a run that no longer stands as it did is left alone.
  const itemAction = (action: BlockMenuAction) => {
    const run = currentRun();
    if (!run) return;
    const { state } = view;
    if (action === 'copy') return line ? copyNodes(runNodes(run), 1) : copyNodes([itemsAsList(run)], run.last - run.first + 1);
    if (action === 'delete') return dispatch(deleteItems(state, run));
    if (action === 'duplicate') return dispatch(duplicateItems(state, run));
    if (action === 'move-up' || action === 'move-down') return dispatch(moveItems(state, run, action === 'move-up' ? 'up' : 'down'));
    // A line that cannot be converted in place stays as it is.
    if (line) return dispatch(convertListRange(state, line.listPos, run.from, run.to, action as ConvertibleType, false));
    const last = run.container.child(run.last);
    const lastPos = run.to - last.nodeSize;
    const converted = convertListRange(state, list!.listPos, run.from + 2, lastPos + last.firstChild!.nodeSize, action as ConvertibleType, false);
    dispatch(converted ?? turnBlockInto(state, set[0]!, action as ConvertibleType));
  };
  const dispatch = (tr: ReturnType<typeof deleteBlocks>) => tr && view.dispatch(tr);
  const changeLevel = (action: 'lift' | 'sink') => {
    const snapshot = list && listSnapshot(view.state.doc, list.listPos);
    if (!snapshot || !changeListLevel(view, snapshot, list.ids, action)) context.notice(text.levelGone, 2600);
    context.clearBlockSelection();
  };
  // A folded heading's section is written together with it, as one text.
  const copy = () => copyNodes(blockNodes(view.state.doc, set), count, holdsFoldedHeading(view.state, set));
  const copyNodes = (blocks: Node[], copied: number, together = false) => {
    let markdown: string;
    try {
      markdown = blocksMarkdown(view.state.doc.type.create(null, blocks), blocks.map((_block, index) => index), together, context.write);
    } catch {
      return context.notice(text.copyFailed, 2600);
    }
    copyBlocks(view, { blocks, markdown, documentPath: context.documentPath }).then(
      () => context.notice(copied > 1 ? text.copiedMany(copied) : text.copied, 1500),
      () => context.notice(text.copyFailed, 2600),
    );
  };
  const addBelow = (command: BlockCommand, tableSize?: TableSize) => {
    if (command.id === 'table' && !tableSize) return openTablePicker(command);
    act(() => {
      let after: number | null = null;
      view.state.doc.forEach((node, pos) => node === anchorBlock && (after = pos + node.nodeSize));
      if (after === null) return context.notice(text.targetGone, 2600);
      const at: number = after;
      if ((RICH_LINK_KINDS as readonly string[]).includes(command.id)) return void context.openRichLink(command.id as RichLinkKind, at);
      // A table or columns go in at the place itself: an empty line after them would be
      // written to the file as a lone <br />.
      const sized = command.id === 'table' || command.id === 'columns';
      if (!sized) {
        const tr = view.state.tr.insert(at, view.state.schema.nodes.paragraph!.create());
        view.dispatch(tr.setSelection(TextSelection.create(tr.doc, at + 1)));
      }
      const inserted = requestInsert({ view, newDocument, language, notice: context.notice, openRichLink: context.openRichLink }, { id: command.id, source: 'below', tableSize, position: sized ? at : undefined });
      if (inserted) context.clearBlockSelection();
    });
  };

  // Buttons the keys move among; each knows the words that keep it shown.
  const buttons: { button: HTMLButtonElement; matches(query: string): boolean }[] = [];
  const button = (className: string, label: string, glyph: string | null, matches: (query: string) => boolean, onPress: () => void) => {
    const node = element('button', `tiru-block-menu__item ${className}`);
    node.type = 'button';
    node.setAttribute('role', 'menuitem');
    if (glyph !== null) node.append(element('span', 'tiru-block-menu__glyph', glyph));
    node.append(element('span', 'tiru-block-menu__label', label));
    node.addEventListener('mousedown', (event) => event.preventDefault());
    node.addEventListener('click', () => !node.disabled && onPress());
    buttons.push({ button: node, matches });
    return node;
  };
  const section = (title: string | null, ...children: HTMLElement[]) => {
    const node = element('div', 'tiru-block-menu__section');
    if (title !== null) node.append(element('div', 'tiru-block-menu__heading', title));
    node.append(...children);
    return node;
  };
  const actionButton = (action: BlockMenuAction, className = '') => {
    const node = button(className, actionLabel(action, language), null, (query) => actionMatches(action, language, query), () => runAction(action));
    node.dataset.action = action;
    const shortcut = action === 'delete' ? '⌫' : SHORTCUT_TEXT[action];
    if (shortcut) node.append(element('kbd', 'tiru-block-menu__shortcut', shortcut));
    return node;
  };
  const typeButton = (type: ConvertibleType, className: string) => {
    const node = actionButton(type, className);
    node.prepend(element('span', 'tiru-block-menu__glyph', blockTypeEntry(type).glyph));
    node.setAttribute('role', 'menuitemradio');
    node.setAttribute('aria-checked', String(type === current));
    node.classList.toggle('is-current', type === current);
    return node;
  };

  const head = element('div', 'tiru-block-menu__head');
  head.append(element('span', 'tiru-block-menu__title', text.head(count)), element('span', 'tiru-block-menu__scope', text.scope(count)));
  const search = element('input', 'tiru-block-menu__search');
  search.placeholder = text.search;
  search.setAttribute('aria-label', text.search);
  search.autocomplete = 'off';
  search.spellcheck = false;
  const sections: HTMLElement[] = [head];
  if (convertible) {
    const shortcuts = element('div', 'tiru-block-menu__type-shortcuts');
    shortcuts.append(...TURN_INTO_SHORTCUTS.map((type) => typeButton(type, 'is-type-shortcut')));
    sections.push(section(text.turnInto, shortcuts, ...TURN_INTO_ALL.map((type) => typeButton(type, 'is-type'))));
  }
  sections.push(search);
  const note = element('div', 'tiru-block-menu__note', isListBlock ? text.listNote : text.themeNote);
  const structure = section(text.structure, note);
  if (isListBlock) {
    // Raising and lowering act on list items: without a targeted item they stay disabled.
    const levels = list ? listLevelAvailability(list.snapshot.entries, list.ids) : { lift: 'missing-item', sink: 'missing-item' };
    for (const action of ['list-lift', 'list-sink'] as const) {
      const node = actionButton(action);
      const reason = action === 'list-lift' ? levels.lift : levels.sink;
      node.disabled = reason !== null;
      if (reason !== null) node.title = reason;
      structure.append(node);
    }
  }
  sections.push(structure);
  const moves = CONTENT_ACTIONS.map((action) => {
    const node = actionButton(action);
    if (action === 'move-up' || action === 'move-down') node.disabled = !canGo(action === 'move-up' ? 'up' : 'down');
    return node;
  });
  // Offered only where two or three consecutive images can become one row.
  const imageRow = !target && placeImagesInRow(view.state, set) ? [actionButton('image-side-by-side')] : [];
  sections.push(section(text.content, ...imageRow, ...moves));
  const below = section(text.addBelow);
  for (const category of BLOCK_CATEGORIES) {
    const commands = blockCommands.filter((command) => command.category === category.id && isAvailable(command, ALL_CAPABILITIES));
    const group = section(language === 'en' ? category.en : category.zh, ...commands.map((command) => {
      const node = button('is-insert', labelIn(command, language), command.glyph, (query) => catalogueMatches(command, query), () => addBelow(command));
      node.dataset.insert = command.id;
      return node;
    }));
    group.classList.add('tiru-block-menu__group');
    below.append(group);
  }
  sections.push(below);
  const empty = element('div', 'tiru-block-menu__empty', text.none);
  empty.hidden = true;
  sections.push(empty, section(null, actionButton('delete', 'is-danger')));
  menu.append(...sections);

  const applySearch = () => {
    const query = search.value;
    for (const { button: node, matches } of buttons) node.hidden = !matches(query);
    for (const group of menu.querySelectorAll<HTMLElement>('.tiru-block-menu__section')) {
      const items = [...group.querySelectorAll<HTMLElement>('.tiru-block-menu__item')];
      group.hidden = items.length > 0 && items.every((item) => item.hidden) && !(group === structure && (query.trim() === '' || note.textContent!.toLowerCase().includes(query.trim().toLowerCase())));
    }
    empty.hidden = buttons.some(({ button: node }) => !node.hidden);
  };
  search.addEventListener('input', applySearch);
  search.addEventListener('compositionstart', () => (searchComposing = true));
  search.addEventListener('compositionend', () => {
    searchComposing = false;
    composingUntil = performance.now() + AFTER_COMPOSITION_MS;
  });

  const focusable = () => buttons.map(({ button: node }) => node).filter((node) => !node.disabled && !node.hidden && node.isConnected);
  const openTablePicker = (command: BlockCommand) => {
    const entry = menu.querySelector<HTMLElement>('[data-insert="table"]');
    const picker = tableSizePicker(language, (size) => addBelow(command, size), () => {
      picker.element.remove();
      entry?.focus();
    });
    picker.element.addEventListener('keydown', (event) => {
      if (!picker.handleKey(event)) return;
      event.preventDefault();
      event.stopPropagation();
    });
    entry?.after(picker.element);
    picker.element.querySelector<HTMLElement>('[role="grid"]')?.focus();
  };
  menu.addEventListener('keydown', (event) => {
    if (event.defaultPrevented) return;
    const inSearch = event.target === search;
    if (event.key === 'Escape') {
      event.preventDefault();
      context.clearBlockSelection();
      return close(true);
    }
    if (event.key === 'Enter') {
      event.preventDefault();
      if (searchComposing || event.isComposing || performance.now() < composingUntil) return;
      if (inSearch) focusable()[0]?.click();
      else (event.target as HTMLElement).click?.();
      return;
    }
    if ((event.key === 'Backspace' || event.key === 'Delete') && !inSearch) {
      event.preventDefault();
      return runAction('delete');
    }
    if (!MOVE_KEYS.has(event.key) || (inSearch && (event.key === 'ArrowLeft' || event.key === 'ArrowRight'))) return;
    event.preventDefault();
    const list = focusable();
    if (list.length === 0) return;
    const at = list.indexOf(event.target as HTMLButtonElement);
    const backwards = event.key === 'ArrowUp' || event.key === 'ArrowLeft' || (event.key === 'Tab' && event.shiftKey);
    if (event.key === 'Home') return list[0]!.focus();
    if (event.key === 'End') return list[list.length - 1]!.focus();
    if (event.key === 'Tab' && !backwards && at === list.length - 1) return search.focus();
    const next = at < 0 ? (backwards ? list.length - 1 : 0) : (at + (backwards ? -1 : 1) + list.length) % list.length;
    list[next]!.focus();
  });
  const dismiss = () => close(false);
  backdrop.addEventListener('pointerdown', dismiss);
  backdrop.addEventListener('wheel', dismiss, { passive: true });

  const place = blockMenuPlace(anchor, { width: window.innerWidth, height: window.innerHeight });
  Object.assign(menu.style, { left: `${place.left}px`, top: `${place.top}px` });
  document.body.append(backdrop, overlay, menu);
  requestAnimationFrame(() => requestAnimationFrame(() => openMenu === handle && (search.isConnected ? search.focus() : focusable()[0]?.focus())));
  return true;
}
