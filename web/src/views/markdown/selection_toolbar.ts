// Puts the selection shell on the editor's floating toolbar and answers its callbacks with the
// editor's commands. A menu takes the focus, so the last selected range is kept and selected
// again before a command runs.
import { Plugin, TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { alignmentState, applyAlignment } from '../../markdown/editor/alignment_commands';
import { applyFormat, formatState, type FormatCommand } from '../../markdown/editor/appearance_commands';
import { safeWebAddress } from '../../markdown/editor/link_rules';
import { convertSelection, selectedBlocks, typeModel } from '../../markdown/editor/selection_type_model';
import { installSelectionShell, type SelectionShell, type SelectionShellCallbacks } from './selection_shell';
import { activeSurface, selectionToolbarMayShow } from './surface_owner';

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
      // Refreshed only while shown: the type model walks the top-level blocks.
      // Another surface that owns the selection keeps the toolbar hidden.
      const gate = () => toolbar?.toggleAttribute('data-tiru-surface-owned', toolbar.dataset.show === 'true' && !selectionToolbarMayShow(activeSurface(view)));
      const shown = new MutationObserver(() => (gate(), toolbar?.dataset.show === 'true' && shell?.refresh()));
      const install = () => {
        if (shell) return;
        toolbar = view.dom.parentElement?.querySelector<HTMLElement>(':scope > .milkdown-toolbar') ?? null;
        if (!toolbar) return;
        shell = installSelectionShell(toolbar, callbacks, options.language);
        if (!shell) return;
        waiting.disconnect();
        shown.observe(toolbar, { attributes: true, attributeFilter: ['data-show'] });
      };
      // The framework adds its toolbar on its first update.
      const waiting = new MutationObserver(install);
      if (view.dom.parentElement) waiting.observe(view.dom.parentElement, { childList: true });
      install();
      return {
        update() {
          install();
          gate();
          if (toolbar?.dataset.show === 'true') shell?.refresh();
          else shell?.closeMenus();
        },
        destroy() {
          waiting.disconnect();
          shown.disconnect();
          shell?.dispose();
        },
      };
    },
  });
}
