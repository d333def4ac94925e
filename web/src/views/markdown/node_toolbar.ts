// The node toolbar: a click in a code block or a table opens a floating set of actions for
// that node. Any change of the document closes it, so it never acts on a node that moved
// under it; so do Escape, a press elsewhere and its close button.
import type { Node } from '@milkdown/kit/prose/model';
import { Plugin } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import type { UiLanguage } from '../../i18n/translate';
import { codeBlockActions } from './code_block_actions';
import type { ShowNotice } from './editor_notice';
import { ADVANCED_TABLE } from '../../markdown/editor/advanced_table_node';
import type { ToolbarContext, ToolbarTarget } from './node_toolbar_parts';
import { ADVANCED_TABLE_VIEW, tableSurface } from './table_toolbar';
import './node_toolbar.css';

export interface NodeToolbarOptions {
  language: UiLanguage;
  notice: ShowNotice;
}

type Kind = 'code' | 'table';

interface KindRule {
  selector: string;
  nodeType: string;
}

const KINDS: Record<Kind, KindRule> = {
  code: { selector: '.milkdown-code-block', nodeType: 'code_block' },
  table: { selector: `.milkdown-table-block, table, ${ADVANCED_TABLE_VIEW}`, nodeType: 'table' },
};
const ANY_KIND = Object.values(KINDS).map((rule) => rule.selector).join(', ');
// Tools a node view draws for itself act on their own.
const OWN_TOOLS = 'button, input, .tools, .language-picker, .preview-panel, .cell-handle, .line-handle';

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { names: { code: 'Code block', table: 'Table' }, actions: 'actions', selected: 'selected', close: 'Close node actions' }
    : { names: { code: '代码块', table: '表格' }, actions: '操作', selected: '已选中', close: '关闭节点操作' };

// The innermost node of the type whose element is or holds the clicked element.
function nodeAt(view: EditorView, element: Element, nodeType: string): ToolbarTarget | null {
  let found: ToolbarTarget | null = null;
  view.state.doc.descendants((node: Node, pos) => {
    if (node.type.name !== nodeType) return true;
    const dom = view.nodeDOM(pos);
    if (dom instanceof HTMLElement && (dom === element || dom.contains(element))) found = { pos, size: node.nodeSize, element: dom };
    return true;
  });
  return found;
}

function kindOf(element: Element): Kind | null {
  const code = element.closest(KINDS.code.selector);
  const table = element.closest(KINDS.table.selector);
  if (code && (!table || table.contains(code))) return 'code';
  return table ? 'table' : null;
}

export function nodeToolbarPlugin(options: NodeToolbarOptions): Plugin {
  const text = texts(options.language);
  return new Plugin({
    view(view) {
      const root = view.dom.parentElement ?? view.dom;
      let target: ToolbarTarget | null = null;
      let frame: HTMLElement | null = null;
      let disposeSurface = () => {};

      const close = () => {
        disposeSurface();
        disposeSurface = () => {};
        if (target) {
          target.element.classList.remove('tiru-node-selected');
          target.element.removeAttribute('aria-current');
          target.element.removeAttribute('aria-label');
        }
        target = null;
        frame?.remove();
        frame = null;
      };

      const place = (kind: Kind, placeSurface: () => void) => {
        if (!frame || !target) return;
        if (!target.element.isConnected) return close();
        const editor = (root.closest('.editor-canvas') ?? root).getBoundingClientRect();
        const node = target.element.getBoundingClientRect();
        const width = Math.min(560, Math.max(300, editor.width - 16));
        const left = Math.max(editor.left + 8, Math.min(editor.right - width - 8, node.left));
        let top = Math.max(editor.top + 8, Math.min(window.innerHeight - 48, kind === 'code' ? node.top + 4 : node.top - 44));
        // A tall table toolbar sits just above its table.
        if (kind === 'table' && frame.offsetHeight > 48) top = Math.max(8, node.top - 6 - frame.offsetHeight);
        Object.assign(frame.style, { width: `${width}px`, left: `${left}px`, top: `${top}px` });
        placeSurface();
      };
      let placeCurrent = () => {};

      const open = (kind: Kind, found: ToolbarTarget, clicked: Element, extend: boolean) => {
        close();
        target = found;
        found.element.classList.add('tiru-node-selected');
        found.element.setAttribute('aria-current', 'true');
        found.element.setAttribute('aria-label', `${text.names[kind]} ${text.selected}`);
        const body = document.createElement('div');
        body.className = 'editor-node-toolbar__body';
        const context: ToolbarContext = {
          view,
          language: options.language,
          notice: options.notice,
          target: found,
          showPanel: (panel) => body.replaceChildren(panel),
          showActions: () => body.replaceChildren(...actions()),
          close,
        };
        const surface = kind === 'table' ? tableSurface(context, clicked, extend) : null;
        disposeSurface = () => surface?.dispose();
        const actions = () => (surface ? surface.actions() : codeBlockActions(context));
        const where = surface?.where ?? '';

        frame = document.createElement('div');
        frame.className = 'editor-node-toolbar';
        frame.setAttribute('role', 'toolbar');
        frame.dataset.kind = kind;
        frame.setAttribute('aria-label', `${text.names[kind]} ${text.actions}${surface?.labelWhere ? ` · ${surface.labelWhere}` : ''}`);
        const header = document.createElement('div');
        header.className = 'editor-node-toolbar__header';
        const title = document.createElement('span');
        title.textContent = surface?.title ?? text.names[kind];
        if (where) {
          const small = document.createElement('small');
          small.textContent = ` ${where}`;
          title.append(small);
        }
        const closeButton = document.createElement('button');
        closeButton.type = 'button';
        closeButton.className = 'editor-node-toolbar__button editor-node-toolbar__close';
        closeButton.textContent = '×';
        closeButton.setAttribute('aria-label', text.close);
        closeButton.addEventListener('pointerdown', (event) => event.preventDefault());
        closeButton.addEventListener('click', close);
        header.append(title, closeButton);
        frame.append(header, body);
        document.body.append(frame);
        context.showActions();
        placeCurrent = () => place(kind, () => surface?.place());
        placeCurrent();
      };

      const onClick = (event: MouseEvent) => {
        const element = event.target as Element | null;
        if (!element?.closest || frame?.contains(element)) return;
        const kind = kindOf(element);
        if (!kind) return close();
        if (element.closest(OWN_TOOLS)) return;
        if (kind === 'code') {
          // Text selected in the code is for the selection toolbar.
          const selection = window.getSelection();
          const block = element.closest(KINDS.code.selector)!;
          if (selection && !selection.isCollapsed && selection.anchorNode && block.contains(selection.anchorNode)) return close();
        }
        const nodeType = kind === 'table' && element.closest(ADVANCED_TABLE_VIEW) ? ADVANCED_TABLE : KINDS[kind].nodeType;
        const found = nodeAt(view, element, nodeType);
        if (found) open(kind, found, element, event.shiftKey);
        else close();
      };
      const onPressElsewhere = (event: PointerEvent) => {
        const element = event.target as Element | null;
        if (!frame || frame.contains(element) || element?.closest?.(ANY_KIND)) return;
        close();
      };
      const onKeyDown = (event: KeyboardEvent) => {
        if (event.key !== 'Escape' || !frame) return;
        event.preventDefault();
        event.stopPropagation();
        close();
      };
      const onMove = () => placeCurrent();
      root.addEventListener('click', onClick, true);
      document.addEventListener('pointerdown', onPressElsewhere, true);
      window.addEventListener('keydown', onKeyDown, true);
      window.addEventListener('resize', onMove);
      document.addEventListener('scroll', onMove, true);
      return {
        update(updated, previous) {
          if (frame && updated.state.doc !== previous.doc) close();
        },
        destroy() {
          close();
          root.removeEventListener('click', onClick, true);
          document.removeEventListener('pointerdown', onPressElsewhere, true);
          window.removeEventListener('keydown', onKeyDown, true);
          window.removeEventListener('resize', onMove);
          document.removeEventListener('scroll', onMove, true);
        },
      };
    },
  });
}
