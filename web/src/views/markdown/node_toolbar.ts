// The node toolbar: a click in a code block, table, image, layout, formula or rich-link block
// opens a floating set of actions for that node. Any change of the document closes it, so it
// never acts on a node that moved under it; so do Escape, a press elsewhere and its close button.
import { NodeSelection, Plugin } from '@milkdown/kit/prose/state';
import type { UiLanguage } from '../../i18n/translate';
import { codeBlockActions } from './code_block_actions';
import type { ShowNotice } from './editor_notice';
import { imageActions } from './image_actions';
import { layoutActions } from './layout_actions';
import type { ToolbarContext, ToolbarTarget } from './node_toolbar_parts';
import { toolbarLeft, toolbarTop, toolbarWidth } from './node_toolbar_place';
import { ANY_KIND, targetOf, type Kind } from './node_toolbar_target';
import { formulaActions, richLinkActions } from './rich_link_actions';
import { isSwallowedClick } from './synthetic_click';
import { tableSurface } from './table_toolbar';
import './node_toolbar.css';

export interface NodeToolbarOptions {
  language: UiLanguage;
  notice: ShowNotice;
}

// Tools a node view draws for itself act on their own.
const OWN_TOOLS = 'button:not(.tiru-persistent-layout-drag-handle), input, .tools, .language-picker, .preview-panel, .cell-handle, .line-handle, .image-edit, .caption-input';

const texts = (language: UiLanguage) =>
  language === 'en'
    ? { names: { code: 'Code block', bookmark: 'Web bookmark', audio: 'Audio', video: 'Video', file: 'File', image: 'Image', table: 'Table', math: 'Equation', layout: 'Columns' }, actions: 'actions', selected: 'selected', close: 'Close node actions' }
    : { names: { code: '代码块', bookmark: '网页书签', audio: '音频', video: '视频', file: '文件', image: '图片', table: '表格', math: '公式', layout: '分栏' }, actions: '操作', selected: '已选中', close: '关闭节点操作' };

// Tables bring their own surface; every other kind its buttons.
function actionsOf(kind: Exclude<Kind, 'table'>, context: ToolbarContext): HTMLElement[] {
  switch (kind) {
    case 'code':
      return codeBlockActions(context);
    case 'layout':
      return layoutActions(context);
    case 'image':
      return imageActions(context);
    case 'math':
      return formulaActions(context);
    default:
      return richLinkActions(context, kind);
  }
}

export function nodeToolbarPlugin(options: NodeToolbarOptions): Plugin {
  const text = texts(options.language);
  return new Plugin({
    view(view) {
      const root = view.dom.parentElement ?? view.dom;
      let target: ToolbarTarget | null = null;
      let frame: HTMLElement | null = null;
      let disposeSurface = () => {};
      // A node view's own label (a layout names its columns), given back on closing.
      let ownLabel: string | null = null;

      const close = () => {
        disposeSurface();
        disposeSurface = () => {};
        if (target) {
          target.element.classList.remove('tiru-node-selected');
          target.element.removeAttribute('aria-current');
          if (ownLabel === null) target.element.removeAttribute('aria-label');
          else target.element.setAttribute('aria-label', ownLabel);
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
        const width = toolbarWidth(editor);
        // The width first: the height it is measured by depends on how the buttons wrap.
        Object.assign(frame.style, { width: `${width}px`, left: `${toolbarLeft(editor, node, width)}px` });
        frame.style.top = `${toolbarTop(kind, editor, node, frame.offsetHeight)}px`;
        placeSurface();
      };
      let placeCurrent = () => {};

      const open = (kind: Kind, found: ToolbarTarget, clicked: Element, extend: boolean) => {
        close();
        target = found;
        found.element.classList.add('tiru-node-selected');
        found.element.setAttribute('aria-current', 'true');
        ownLabel = found.element.getAttribute('aria-label');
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
        const actions = () => (surface ? surface.actions() : actionsOf(kind as Exclude<Kind, 'table'>, context));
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
        if (kind === 'layout') view.dispatch(view.state.tr.setSelection(NodeSelection.create(view.state.doc, found.pos)));
        placeCurrent = () => place(kind, () => surface?.place());
        placeCurrent();
      };

      const onClick = (event: MouseEvent) => {
        const element = event.target as Element | null;
        if (!element?.closest || frame?.contains(element)) return;
        if (isSwallowedClick(event)) return;
        const hit = targetOf(view, { element, x: event.clientX, y: event.clientY });
        if (!hit) return close();
        if (hit.kind !== 'layout' && element.closest(OWN_TOOLS)) return;
        if (hit.kind === 'code') {
          // Text selected in the code is for the selection toolbar.
          const selection = window.getSelection();
          if (selection && !selection.isCollapsed && selection.anchorNode && hit.found.element.contains(selection.anchorNode)) return close();
        } else {
          event.preventDefault();
        }
        open(hit.kind, hit.found, element, event.shiftKey);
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
