// The selection toolbar: the framework's floating toolbar rebuilt into block type, alignment,
// the format buttons, link, colours and "more", each with its own menu.
import { APPEARANCE_PALETTE } from '../../markdown/appearance_palette';
import type { UiLanguage } from '../../i18n/translate';
import type { AlignmentCommand, AlignmentState, AlignmentValue } from '../../markdown/editor/alignment_commands';
import type { FormatCommand, FormatState } from '../../markdown/editor/appearance_commands';
import type { ConvertibleType } from '../../markdown/editor/block_conversion';
import { TYPE_GLYPHS, typeLabel, type TypeModel } from '../../markdown/editor/selection_type_model';
import { shellTexts, type ShellTexts } from './selection_shell_texts';
import './selection_shell.css';

export interface SelectionShellCallbacks {
  getTypeModel(): TypeModel;
  getAlignmentState(): AlignmentState;
  getFormatState(): FormatState;
  onConvert(type: ConvertibleType): boolean;
  onAlign(value: AlignmentCommand): void;
  onFormat(command: FormatCommand): void;
  onLink(url: string): boolean;
  onMenuOpen(): void;
}

export interface SelectionShell {
  refresh(): void;
  closeMenus(): void;
  dispose(): void;
}

type MenuId = 'type' | 'alignment' | 'link' | 'color' | 'more';

const MAIN_TYPES: readonly ConvertibleType[] = ['text', 'h1', 'h2', 'h3'];
const OTHER_HEADINGS: readonly ConvertibleType[] = ['h4', 'h5', 'h6'];
const LATER_TYPES: readonly ConvertibleType[] = ['ordered', 'bullet', 'todo', 'code', 'quote', 'callout'];
const ALIGNMENTS: readonly AlignmentValue[] = ['left', 'center', 'right'];
const BASIC_COLOURS = APPEARANCE_PALETTE.filter((colour) => !colour.soft);
// Room the "Other headings" submenu needs on the right before it opens to the left.
const SUBMENU_ROOM = 202;

function element<K extends keyof HTMLElementTagNameMap>(tag: K, props: Partial<HTMLElementTagNameMap[K]> = {}, data: Record<string, string> = {}): HTMLElementTagNameMap[K] {
  const made = Object.assign(document.createElement(tag), props);
  for (const [key, value] of Object.entries(data)) (made as HTMLElement).dataset[key] = value;
  return made;
}

const divider = () => element('div', { className: 'divider' });

function control(action: string, label: string, text: string): HTMLButtonElement {
  const button = element('button', { type: 'button', className: 'toolbar-item tiru-selection-control', textContent: text }, { selectionAction: action });
  button.setAttribute('aria-label', label);
  return button;
}

function menuItem(action: string, label: string, glyph: string, role = 'menuitem'): HTMLButtonElement {
  const item = element('button', { type: 'button', className: 'tiru-selection-item' }, { selectionAction: action });
  item.setAttribute('role', role);
  item.append(element('span', { className: 'tiru-selection-glyph', textContent: glyph }), element('span', { textContent: label }));
  return item;
}

function menu(id: MenuId, label: string): HTMLDivElement {
  const box = element('div', { className: 'tiru-selection-menu', hidden: true }, { selectionMenu: id });
  box.setAttribute('role', 'menu');
  box.setAttribute('aria-label', label);
  return box;
}

const enabledButtons = (box: HTMLElement) =>
  Array.from(box.querySelectorAll<HTMLButtonElement>('button')).filter((button) => !button.disabled && button.offsetParent !== null && !button.closest('[hidden]'));

// The framework's own buttons, found by their keys.
function frameworkButton(toolbar: HTMLElement, key: string): HTMLButtonElement | null {
  return toolbar.querySelector<HTMLButtonElement>(`:scope > button[data-toolbar-item="${key}"]`);
}

export function installSelectionShell(toolbar: HTMLElement, callbacks: SelectionShellCallbacks, language: UiLanguage): SelectionShell | null {
  if (toolbar.dataset.tiruSelectionShell === 'true') return null;
  const framework = { bold: 'bold', italic: 'italic', strikethrough: 'strikethrough', 'inline-code': 'code', 'inline-formula': 'latex', link: 'link' } as const;
  const found = Object.fromEntries(Object.entries(framework).map(([action, key]) => [action, frameworkButton(toolbar, key)]));
  if (['bold', 'italic', 'strikethrough', 'inline-code', 'link'].some((action) => !found[action])) return null;
  const text: ShellTexts = shellTexts(language);
  toolbar.dataset.tiruSelectionShell = 'true';
  toolbar.dataset.selectionCompact = 'false';
  toolbar.setAttribute('role', 'toolbar');
  toolbar.setAttribute('aria-label', text.toolbar);
  const frameworkChildren = Array.from(toolbar.children) as HTMLElement[];
  for (const action of ['bold', 'italic', 'strikethrough', 'inline-code'] as const) found[action]!.dataset.selectionAction = action;

  const typeButton = control('block-type', text.blockType, 'T');
  const alignButton = control('alignment', text.alignment, '≡');
  const underline = control('underline', text.underline, 'U');
  const linkButton = control('link', text.link, '🔗');
  const colourButton = control('text-color', text.colors, 'A');
  const moreButton = control('more', text.moreActions, '⋯');
  for (const button of [typeButton, alignButton, colourButton, moreButton]) button.setAttribute('aria-haspopup', 'menu');

  // Type menu
  const typeMenu = menu('type', text.convert);
  const typeStatus = element('div', { className: 'tiru-selection-status' });
  typeStatus.setAttribute('role', 'status');
  const typeItems = new Map<ConvertibleType, HTMLButtonElement>();
  const typeItem = (type: ConvertibleType) => {
    const item = menuItem(type, typeLabel(type, language), TYPE_GLYPHS[type]);
    item.addEventListener('click', () => {
      if (callbacks.onConvert(type)) closeMenus();
    });
    typeItems.set(type, item);
    return item;
  };
  const otherHeadings = menuItem('other-headings', text.otherHeadings, 'H');
  otherHeadings.setAttribute('aria-haspopup', 'menu');
  const submenu = element('div', { className: 'tiru-selection-submenu', hidden: true });
  submenu.setAttribute('role', 'menu');
  submenu.setAttribute('aria-label', text.otherHeadings);
  submenu.append(...OTHER_HEADINGS.map(typeItem));
  const toggleSubmenu = (open: boolean) => {
    submenu.hidden = !open;
    otherHeadings.setAttribute('aria-expanded', String(open));
    if (!open) return;
    const box = typeMenu.getBoundingClientRect();
    submenu.dataset.side = window.innerWidth - box.right < SUBMENU_ROOM ? 'left' : 'right';
  };
  otherHeadings.addEventListener('click', () => toggleSubmenu(Boolean(submenu.hidden)));
  const otherWrap = element('div', { className: 'tiru-selection-subwrap' });
  otherWrap.append(otherHeadings, submenu);
  typeMenu.append(typeStatus, ...MAIN_TYPES.map(typeItem), otherWrap, ...LATER_TYPES.map(typeItem));

  // Alignment menu
  const alignMenu = menu('alignment', text.alignment);
  const alignItems = new Map<AlignmentValue, HTMLButtonElement>();
  for (const value of ALIGNMENTS) {
    const item = menuItem(value, text.align[value], '✓', 'menuitemradio');
    item.addEventListener('click', () => callbacks.onAlign(value));
    alignItems.set(value, item);
    alignMenu.append(item);
  }
  const indent = menuItem('increase-indent', text.indent, '→');
  const outdent = menuItem('decrease-indent', text.outdent, '←');
  indent.addEventListener('click', () => callbacks.onAlign('increase-indent'));
  outdent.addEventListener('click', () => callbacks.onAlign('decrease-indent'));
  alignMenu.append(indent, outdent);

  // Link form
  const linkPanel = menu('link', text.link);
  linkPanel.setAttribute('role', 'dialog');
  const linkForm = element('form', { className: 'tiru-selection-link-form' });
  const linkInput = element('input', { type: 'url', placeholder: text.linkPlaceholder });
  linkInput.setAttribute('aria-label', text.linkPlaceholder);
  const linkConfirm = element('button', { type: 'submit', textContent: text.confirm, disabled: true }, { selectionAction: 'link-confirm' });
  linkInput.addEventListener('input', () => (linkConfirm.disabled = linkInput.value.trim() === ''));
  linkForm.addEventListener('submit', (event) => {
    event.preventDefault();
    const address = linkInput.value.trim();
    if (address !== '' && callbacks.onLink(address)) closeMenus();
  });
  linkForm.append(linkInput, linkConfirm);
  linkPanel.append(linkForm);

  // Colour menu
  const colourMenu = menu('color', text.colors);
  const swatches: { kind: 'text-color' | 'background-color'; token: string | null; item: HTMLButtonElement }[] = [];
  const section = (kind: 'text-color' | 'background-color', title: string, defaultGlyph: string, colours: typeof APPEARANCE_PALETTE) => {
    const group = element('div', { className: 'tiru-selection-swatches' }, { section: kind });
    group.setAttribute('role', 'group');
    group.setAttribute('aria-label', title);
    group.append(element('div', { className: 'tiru-selection-section-title', textContent: title }));
    const add = (token: string | null, name: string, glyph: string, style: string) => {
      const item = element('button', { type: 'button', className: 'tiru-selection-swatch', textContent: glyph }, { selectionAction: kind, token: token ?? '' });
      item.setAttribute('role', 'menuitemradio');
      item.setAttribute('aria-label', `${title}: ${name}`);
      item.title = name;
      item.setAttribute('style', style);
      item.addEventListener('click', () => callbacks.onFormat({ id: kind, token }));
      swatches.push({ kind, token, item });
      group.append(item);
    };
    add(null, text.defaultColour, defaultGlyph, '');
    for (const colour of colours) {
      const name = colour.names[language === 'en' ? 1 : 0];
      add(colour.token, name, kind === 'text-color' ? 'A' : '', kind === 'text-color' ? `color:${colour.text}` : `background-color:${colour.background}`);
    }
    return group;
  };
  const restore = menuItem('restore-colors', text.restoreDefault, '↺');
  restore.addEventListener('click', () => callbacks.onFormat({ id: 'restore-colors' }));
  colourMenu.append(section('text-color', text.textColour, 'A', BASIC_COLOURS), section('background-color', text.backgroundColour, '∅', APPEARANCE_PALETTE), restore);

  // More menu
  const moreMenu = menu('more', text.more);
  const formula = menuItem('inline-formula', text.formula, 'fx');
  const clear = menuItem('clear-format', text.clear, '⌫');
  formula.disabled = !found['inline-formula'];
  formula.addEventListener('click', () => {
    closeMenus();
    found['inline-formula']?.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, cancelable: true }));
  });
  clear.addEventListener('click', () => callbacks.onFormat({ id: 'clear-format' }));
  moreMenu.append(formula, clear);

  underline.addEventListener('click', () => callbacks.onFormat({ id: 'underline' }));

  const menus: Record<MenuId, { box: HTMLElement; opener: HTMLButtonElement }> = {
    type: { box: typeMenu, opener: typeButton },
    alignment: { box: alignMenu, opener: alignButton },
    link: { box: linkPanel, opener: linkButton },
    color: { box: colourMenu, opener: colourButton },
    more: { box: moreMenu, opener: moreButton },
  };
  let lastOpener: HTMLButtonElement | null = null;

  function closeMenus(): void {
    for (const { box, opener } of Object.values(menus)) {
      box.hidden = true;
      opener.setAttribute('aria-expanded', 'false');
    }
    toggleSubmenu(false);
  }

  const openMenu = (id: MenuId) => {
    const wasOpen = !menus[id].box.hidden;
    closeMenus();
    if (wasOpen) return;
    callbacks.onMenuOpen();
    refresh();
    const { box, opener } = menus[id];
    box.hidden = false;
    opener.setAttribute('aria-expanded', 'true');
    lastOpener = opener;
    if (id === 'link') {
      linkInput.value = '';
      linkConfirm.disabled = true;
    }
    requestAnimationFrame(() => (id === 'link' ? linkInput : enabledButtons(box)[0])?.focus());
  };
  for (const id of Object.keys(menus) as MenuId[]) menus[id].opener.addEventListener('click', () => openMenu(id));

  function refresh(): void {
    const model = callbacks.getTypeModel();
    typeButton.textContent = model.currentType ? TYPE_GLYPHS[model.currentType] : 'T';
    typeButton.setAttribute('aria-label', `${text.blockType}: ${model.label}`);
    typeButton.title = model.reason ?? model.label;
    typeStatus.textContent = model.reason ?? '';
    typeStatus.hidden = model.reason === null;
    for (const [type, item] of typeItems) {
      const current = type === model.currentType;
      item.disabled = !model.canConvert || current;
      item.toggleAttribute('aria-current', current);
    }
    otherHeadings.disabled = !model.canConvert;

    const alignment = callbacks.getAlignmentState();
    const shown = alignment.value === 'mixed' ? 'left' : alignment.value;
    alignButton.setAttribute('aria-label', `${text.alignment}: ${alignment.value === 'mixed' ? text.mixedAlignment : text.align[alignment.value]}`);
    alignButton.disabled = !alignment.enabled;
    for (const [value, item] of alignItems) {
      item.setAttribute('aria-checked', String(value === shown));
      item.disabled = !alignment.enabled;
    }
    indent.disabled = !alignment.enabled || !alignment.canIndent;
    outdent.disabled = !alignment.enabled || !alignment.canOutdent;

    const format = callbacks.getFormatState();
    underline.setAttribute('aria-pressed', String(format.underline));
    underline.classList.toggle('active', format.underline);
    const colourName = (token: string | null) => (token === null ? text.defaultColour : token === 'mixed' ? text.mixedColours : (APPEARANCE_PALETTE.find((colour) => colour.token === token)?.names[language === 'en' ? 1 : 0] ?? token));
    colourButton.setAttribute('aria-label', `${text.colors}: ${colourName(format.textColor)} / ${colourName(format.backgroundColor)}`);
    const textColour = APPEARANCE_PALETTE.find((colour) => colour.token === format.textColor);
    const backgroundColour = APPEARANCE_PALETTE.find((colour) => colour.token === format.backgroundColor);
    colourButton.style.color = textColour?.text ?? '';
    colourButton.style.backgroundColor = backgroundColour?.background ?? 'transparent';
    colourButton.disabled = !format.enabled;
    for (const { kind, token, item } of swatches) {
      const current = kind === 'text-color' ? format.textColor : format.backgroundColor;
      item.setAttribute('aria-checked', String(current !== 'mixed' && current === token));
      item.disabled = !format.enabled;
    }
    restore.disabled = !format.enabled;
  }

  // Focus moves among a menu's enabled buttons, wrapping at both ends.
  const onMenuKey = (event: KeyboardEvent) => {
    const box = (event.currentTarget as HTMLElement);
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      closeMenus();
      lastOpener?.focus();
      return;
    }
    if (box === linkPanel) return;
    const buttons = enabledButtons(box);
    if (buttons.length === 0) return;
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const step: Record<string, number> = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1 };
    let next: number;
    if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = buttons.length - 1;
    else if (event.key === 'Tab') next = at + (event.shiftKey ? -1 : 1);
    else if (event.key in step) next = at + step[event.key]!;
    else return;
    event.preventDefault();
    buttons[(next + buttons.length) % buttons.length]!.focus();
  };
  for (const { box } of Object.values(menus)) box.addEventListener('keydown', onMenuKey);

  // Pressing a control never takes the editor's selection away.
  const keepSelection = (event: Event) => {
    if (!(event.target instanceof HTMLInputElement)) event.preventDefault();
  };
  toolbar.addEventListener('mousedown', keepSelection);
  const outside = (event: PointerEvent) => {
    if (!toolbar.contains(event.target as Node)) closeMenus();
  };
  const onResize = () => {
    closeMenus();
    refresh();
  };
  document.addEventListener('pointerdown', outside, true);
  window.addEventListener('resize', onResize);

  found['inline-formula']?.classList.add('tiru-selection-hidden-part');
  found.link!.classList.add('tiru-selection-hidden-part');
  for (const child of frameworkChildren) if (child.classList.contains('divider')) child.classList.add('tiru-selection-hidden-part');
  toolbar.append(
    typeButton, divider(), alignButton, divider(),
    found.bold!, found.strikethrough!, found.italic!, underline, linkButton, found['inline-code']!, colourButton, divider(), moreButton,
    typeMenu, alignMenu, linkPanel, colourMenu, moreMenu,
  );
  closeMenus();
  refresh();

  return {
    refresh,
    closeMenus,
    dispose() {
      document.removeEventListener('pointerdown', outside, true);
      window.removeEventListener('resize', onResize);
      toolbar.removeEventListener('mousedown', keepSelection);
    },
  };
}
