// The small toolbar over an ordinary link: open it, edit its address, unlink it, or choose
// how it shows. It appears after hovering a link for 300 ms, or when the link takes focus.
import { Plugin } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { opener } from '../../bridge/plugins';
import type { UiLanguage } from '../../i18n/translate';
import { holdsPlainLink, plainLinkRangeAt, relinkRange, unlinkRange, type LinkRange } from '../../markdown/editor/link_display';
import { safeWebAddress } from '../../markdown/editor/link_rules';
import type { ShowNotice } from './editor_notice';
import { element } from '../../markdown/editor/dom_element';
import './link_toolbar.css';

const TEXTS = {
  en: {
    toolbar: 'Link actions', open: 'Open', edit: 'Edit', unlink: 'Unlink', display: 'Display', address: 'Link address', save: 'Save', cancel: 'Cancel',
    unsafe: 'Unsafe link blocked', openFailed: "Couldn't open this link", updated: 'Link updated', enterSafe: 'Enter a safe http(s) address', removed: 'Link removed', changed: 'This link already changed',
  },
  zh: {
    toolbar: '链接操作', open: '打开', edit: '编辑', unlink: '取消链接', display: '显示方式', address: '链接地址', save: '保存', cancel: '取消',
    unsafe: '已阻止不安全链接', openFailed: '没有打开这个链接', updated: '链接已更新', enterSafe: '请输入安全的 http(s) 地址', removed: '已取消链接', changed: '这个链接已经发生变化',
  },
};

const HOVER_MS = 300;
const LEAVE_MS = 180;

export interface LinkToolbarOptions {
  language: UiLanguage;
  notice: ShowNotice;
  // Opens the link display picker for the range, placed from the toolbar's top.
  openDisplay(view: EditorView, range: LinkRange, toolbarTop: number): void;
  // Closes the other menus and panels before the toolbar shows.
  closeOthers(): void;
}

// Where the toolbar stands: under the link, inside the editor and the window.
export function linkToolbarPlace(link: { left: number; bottom: number }, editor: { left: number; right: number; width: number }, windowHeight: number) {
  const width = Math.min(420, Math.max(300, editor.width - 16));
  const left = Math.max(editor.left + 8, Math.min(link.left, editor.right - 8 - width));
  return { width, left, top: Math.min(windowHeight - 54, link.bottom + 7) };
}

class LinkToolbar {
  private box: HTMLElement | null = null;
  private range: LinkRange | null = null;
  private editing = false;
  private hoverTimer = 0;
  private leaveTimer = 0;
  private readonly text;

  constructor(private readonly view: EditorView, private readonly options: LinkToolbarOptions) {
    this.text = TEXTS[options.language === 'en' ? 'en' : 'zh'];
  }

  linkUnder(target: EventTarget | null): HTMLAnchorElement | null {
    const anchor = (target as Element | null)?.closest?.('a[href]');
    return anchor instanceof HTMLAnchorElement && this.view.dom.contains(anchor) ? anchor : null;
  }

  hovered(anchor: HTMLAnchorElement): void {
    window.clearTimeout(this.leaveTimer);
    window.clearTimeout(this.hoverTimer);
    this.hoverTimer = window.setTimeout(() => this.showFor(anchor), HOVER_MS);
  }

  left(to: EventTarget | null): void {
    window.clearTimeout(this.hoverTimer);
    if (!this.box || this.editing) return;
    const node = to as globalThis.Node | null;
    if (node && (this.box.contains(node) || this.linkUnder(node))) return;
    window.clearTimeout(this.leaveTimer);
    this.leaveTimer = window.setTimeout(() => !this.editing && this.close(), LEAVE_MS);
  }

  showFor(anchor: HTMLAnchorElement): void {
    const { view } = this;
    if (!anchor.isConnected || !view.state.selection.empty || document.querySelector('.selection-toolbar-pointer-selecting')) return;
    const range = plainLinkRangeAt(view.state, view.posAtDOM(anchor, 0) + (anchor.textContent ? 1 : 0));
    if (!range) return;
    this.close();
    this.options.closeOthers();
    this.range = range;
    const box = element('div', 'tiru-link-toolbar');
    box.setAttribute('role', 'toolbar');
    box.setAttribute('aria-label', this.text.toolbar);
    box.addEventListener('mousedown', (event) => event.target instanceof HTMLInputElement || event.preventDefault());
    box.addEventListener('pointerleave', (event) => this.left(event.relatedTarget));
    box.addEventListener('pointerenter', () => window.clearTimeout(this.leaveTimer));
    box.addEventListener('keydown', (event) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      this.close();
      view.focus();
    });
    const editor = view.dom.getBoundingClientRect();
    const link = anchor.getBoundingClientRect();
    const place = linkToolbarPlace(link, editor, window.innerHeight);
    Object.assign(box.style, { width: `${place.width}px`, left: `${place.left}px`, top: `${place.top}px` });
    document.body.append(box);
    this.box = box;
    this.showButtons();
  }

  private button(label: string, run: () => void, className = ''): HTMLButtonElement {
    const node = element('button', `tiru-link-toolbar__button ${className}`, label);
    node.type = 'button';
    node.addEventListener('click', run);
    return node;
  }

  private showButtons(): void {
    const { text } = this;
    this.editing = false;
    this.box?.replaceChildren(
      this.button(text.open, () => this.openLink()),
      this.button(text.edit, () => this.showEditor()),
      this.button(text.unlink, () => this.unlink()),
      this.button(text.display, () => this.display()),
    );
  }

  private showEditor(): void {
    const { text, range } = this;
    if (!range || !this.box) return;
    this.editing = true;
    const form = element('form', 'tiru-link-toolbar__form');
    const input = element('input', 'tiru-link-toolbar__input');
    input.value = range.href;
    input.setAttribute('aria-label', text.address);
    input.spellcheck = false;
    const cancel = this.button(text.cancel, () => this.showButtons());
    const save = element('button', 'tiru-link-toolbar__button is-primary', text.save);
    save.type = 'submit';
    form.append(input, save, cancel);
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.saveAddress(input.value);
    });
    this.box.replaceChildren(form);
    input.focus();
    input.select();
  }

  private saveAddress(input: string): void {
    const href = safeWebAddress(input);
    const tr = href && this.range ? relinkRange(this.view.state, this.range, href) : null;
    if (!tr) return this.options.notice(this.text.enterSafe, 2600);
    this.view.dispatch(tr);
    this.options.notice(this.text.updated, 1600);
    this.close();
    this.view.focus();
  }

  private openLink(): void {
    const href = this.range ? safeWebAddress(this.range.href) : null;
    if (!href) return this.options.notice(this.text.unsafe, 2600);
    opener.openUrl(href).catch(() => this.options.notice(this.text.openFailed, 2600));
  }

  private unlink(): void {
    const tr = this.range ? unlinkRange(this.view.state, this.range) : null;
    if (!tr) return this.options.notice(this.text.changed, 2600);
    this.view.dispatch(tr);
    this.options.notice(this.text.removed, 1600);
    this.close();
    this.view.focus();
  }

  private display(): void {
    const range = this.range;
    const top = this.box?.getBoundingClientRect().top ?? 0;
    this.close();
    if (range && holdsPlainLink(this.view.state, range)) this.options.openDisplay(this.view, range, top);
    else this.options.notice(this.text.changed, 2600);
  }

  get isOpen(): boolean {
    return this.box !== null;
  }

  isInside(node: globalThis.Node | null): boolean {
    return !!node && !!this.box?.contains(node);
  }

  close(): void {
    window.clearTimeout(this.hoverTimer);
    window.clearTimeout(this.leaveTimer);
    this.box?.remove();
    this.box = null;
    this.range = null;
    this.editing = false;
  }
}

export function linkToolbarPlugin(options: LinkToolbarOptions): Plugin {
  let toolbar: LinkToolbar | null = null;
  return new Plugin({
    props: {
      handleKeyDown(_view, event) {
        if (event.key !== 'Escape' || !toolbar?.isOpen) return false;
        toolbar.close();
        return true;
      },
    },
    view(view) {
      const shown = new LinkToolbar(view, options);
      toolbar = shown;
      const onOver = (event: MouseEvent) => {
        const anchor = shown.linkUnder(event.target);
        if (anchor) shown.hovered(anchor);
      };
      const onOut = (event: MouseEvent) => shown.linkUnder(event.target) && shown.left(event.relatedTarget);
      const onFocus = (event: FocusEvent) => {
        const anchor = shown.linkUnder(event.target);
        if (anchor) shown.showFor(anchor);
      };
      const onPress = (event: PointerEvent) => {
        if (!shown.isInside(event.target as globalThis.Node) && !shown.linkUnder(event.target)) shown.close();
      };
      view.dom.addEventListener('mouseover', onOver);
      view.dom.addEventListener('mouseout', onOut);
      view.dom.addEventListener('focusin', onFocus);
      document.addEventListener('pointerdown', onPress, true);
      return {
        update(_view, previous) {
          if (!previous.doc.eq(view.state.doc)) shown.close();
        },
        destroy() {
          view.dom.removeEventListener('mouseover', onOver);
          view.dom.removeEventListener('mouseout', onOut);
          view.dom.removeEventListener('focusin', onFocus);
          document.removeEventListener('pointerdown', onPress, true);
          shown.close();
        },
      };
    },
  });
}
