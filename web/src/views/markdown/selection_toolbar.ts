// Puts the selection shell on the editor's floating toolbar and answers its callbacks with the
// editor's commands. A menu takes the focus, so the last selected range is kept and selected
// again before a command runs.
import { Plugin, Selection, TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { alignmentState, applyAlignment } from '../../markdown/editor/alignment_commands';
import { applyFormat, formatState, type FormatCommand } from '../../markdown/editor/appearance_commands';
import { safeWebAddress } from '../../markdown/editor/link_rules';
import { convertSelection, selectedBlocks, typeModel } from '../../markdown/editor/selection_type_model';
import { installSelectionShell, type SelectionShell, type SelectionShellCallbacks } from './selection_shell';
import { activeSurface, selectionToolbarMayShow } from './surface_owner';
import { fallbackPlace, toolbarReadiness } from './toolbar_readiness';

const FALLBACK_MS = 80;
// Surfaces that take the keyboard while open; the toolbar stays away meanwhile.
const KEYBOARD_OWNERS = '.tiru-block-menu, .tiru-browse-menu, .tiru-rich-link-dialog, .has-slash-insert-menu';

// A selection the toolbar can act on: visible text, outside code, in this editor.
function eligible(view: EditorView, toolbar: HTMLElement | null): boolean {
  const { selection, doc } = view.state;
  if (selection.empty || doc.textBetween(selection.from, selection.to, ' ').trim() === '') return false;
  if (selection.$from.parent.type.spec.code || selection.$to.parent.type.spec.code) return false;
  if (!view.hasFocus() && !toolbar?.contains(document.activeElement)) return false;
  return document.querySelector(KEYBOARD_OWNERS) === null;
}

export interface SelectionToolbarOptions {
  language: UiLanguage;
  newDocument: boolean;
  closeOthers(): void;
}

const isColour = (command: FormatCommand) => command.id === 'text-color' || command.id === 'background-color' || command.id === 'restore-colors';

function shellCallbacks(view: EditorView, options: SelectionToolbarOptions, shell: () => SelectionShell | null): SelectionShellCallbacks {
  let remembered: { from: number; to: number } | null = null;
  const remember = () => {
    const { from, to, empty } = view.state.selection;
    if (!empty) remembered = { from, to };
  };
  const select = (range: { from: number; to: number }) => {
    const size = view.state.doc.content.size;
    const from = Math.min(range.from, size);
    const to = Math.min(range.to, size);
    view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, from, to)));
  };
  // The menu took the focus and the editor's selection collapsed meanwhile.
  const restore = () => {
    if (view.state.selection.empty && remembered) select(remembered);
  };
  const afterCommand = (keepMenuFocus: boolean) => {
    remember();
    shell()?.refresh();
    if (keepMenuFocus) return;
    view.focus();
    const range = remembered;
    requestAnimationFrame(() => requestAnimationFrame(() => range && !view.isDestroyed && select(range)));
  };
  return {
    getTypeModel: () => typeModel(selectedBlocks(view.state, options.newDocument), options.language),
    getAlignmentState: () => alignmentState(view.state),
    getFormatState: () => formatState(view.state),
    onConvert(type) {
      restore();
      const tr = convertSelection(view.state, options.newDocument, type);
      if (!tr) return false;
      view.dispatch(tr);
      shell()?.refresh();
      view.focus();
      return true;
    },
    onAlign(value) {
      restore();
      const tr = applyAlignment(view.state, value, view.composing);
      if (tr) view.dispatch(tr);
      afterCommand(false);
    },
    onFormat(command) {
      restore();
      const tr = applyFormat(view.state, command, view.composing);
      if (tr) view.dispatch(tr);
      afterCommand(isColour(command));
    },
    onLink(url) {
      restore();
      const href = safeWebAddress(url);
      const { from, to, empty } = view.state.selection;
      const link = view.state.schema.marks.link;
      if (!href || empty || !link) return false;
      view.dispatch(view.state.tr.addMark(from, to, link.create({ href, title: null })));
      afterCommand(false);
      return true;
    },
    onMenuOpen() {
      remember();
      options.closeOthers();
    },
  };
}

export function selectionToolbarPlugin(options: SelectionToolbarOptions): Plugin {
  return new Plugin({
    view(view) {
      let shell: SelectionShell | null = null;
      let toolbar: HTMLElement | null = null;
      const callbacks = shellCallbacks(view, options, () => shell);
      // Set once readiness is wired: a toolbar found later starts hidden like the rest.
      let onInstalled = () => {};
      // Refreshed only while shown: the type model walks the top-level blocks.
      // Another surface that owns the selection keeps the toolbar hidden.
      const gate = () => toolbar?.toggleAttribute('data-tiru-surface-owned', toolbar.dataset.show === 'true' && !selectionToolbarMayShow(activeSurface(view)));
      const shown = new MutationObserver(() => {
        gate();
        if (toolbar?.dataset.show !== 'true') return;
        // The framework placed it after all.
        delete toolbar.dataset.tiruFallbackPosition;
        shell?.refresh();
      });
      const install = () => {
        if (shell) return;
        toolbar = view.dom.parentElement?.querySelector<HTMLElement>(':scope > .milkdown-toolbar') ?? null;
        if (!toolbar) return;
        shell = installSelectionShell(toolbar, callbacks, options.language);
        if (!shell) return;
        waiting.disconnect();
        shown.observe(toolbar, { attributes: true, attributeFilter: ['data-show'] });
        onInstalled();
      };
      // The framework adds its toolbar on its first update.
      const waiting = new MutationObserver(install);
      if (view.dom.parentElement) waiting.observe(view.dom.parentElement, { childList: true });
      install();

      const host = view.dom.parentElement ?? view.dom;
      let fallbackTimer = 0;
      // The framework places the toolbar itself; when it has not within a moment, it goes
      // above the caret.
      const showAtFallback = () => {
        if (!toolbar || toolbar.dataset.show === 'true' || !eligible(view, toolbar)) return;
        toolbar.dataset.tiruFallbackPosition = 'true';
        // A whole-document selection ends after the last block, below its text: the caret
        // is the nearest place text could be typed.
        const caret = view.coordsAtPos(Selection.near(view.state.doc.resolve(view.state.selection.head), -1).head);
        const box = toolbar.getBoundingClientRect();
        const place = fallbackPlace(caret, box, { width: window.innerWidth, height: window.innerHeight });
        Object.assign(toolbar.style, { left: `${place.left}px`, top: `${place.top}px` });
      };
      const setReady = (ready: boolean) => {
        window.clearTimeout(fallbackTimer);
        host.classList.toggle('selection-toolbar-ready', ready);
        host.classList.toggle('selection-toolbar-has-text', !view.state.selection.empty);
        if (!toolbar) return;
        toolbar.inert = !ready;
        toolbar.toggleAttribute('data-tiru-selection-hidden', !ready);
        if (ready) toolbar.removeAttribute('aria-hidden');
        else {
          toolbar.setAttribute('aria-hidden', 'true');
          delete toolbar.dataset.tiruFallbackPosition;
          shell?.closeMenus();
        }
        if (ready) fallbackTimer = window.setTimeout(showAtFallback, FALLBACK_MS);
      };
      const readiness = toolbarReadiness({ isEligible: () => eligible(view, toolbar), setReady });
      onInstalled = () => setReady(false);
      setReady(false);
      const onPointerDown = (event: PointerEvent) => {
        host.classList.add('selection-toolbar-pointer-selecting');
        readiness.pointerDown(event.clientX, event.clientY);
      };
      // The mouse release carries the click count, which a pointer release does not.
      const onRelease = (event: MouseEvent) => {
        host.classList.remove('selection-toolbar-pointer-selecting');
        readiness.pointerUp(event.clientX, event.clientY, event.detail);
      };
      const onKeyUp = (event: KeyboardEvent) => {
        if (event.shiftKey || ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'a')) readiness.keyboardSelection();
      };
      view.dom.addEventListener('pointerdown', onPointerDown);
      view.dom.addEventListener('keyup', onKeyUp);
      window.addEventListener('mouseup', onRelease, true);
      return {
        update(_view, previous) {
          install();
          gate();
          if (!previous.selection.eq(view.state.selection) || !previous.doc.eq(view.state.doc)) readiness.selectionChanged();
          if (toolbar?.dataset.show === 'true') shell?.refresh();
          else shell?.closeMenus();
        },
        destroy() {
          readiness.dispose();
          window.clearTimeout(fallbackTimer);
          view.dom.removeEventListener('pointerdown', onPointerDown);
          view.dom.removeEventListener('keyup', onKeyUp);
          window.removeEventListener('mouseup', onRelease, true);
          waiting.disconnect();
          shown.disconnect();
          shell?.dispose();
        },
      };
    },
  });
}
