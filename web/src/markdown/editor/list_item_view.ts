// The list item's view, drawn straight into the page: the same elements, classes and label
// as the ready-made one, which mounts a component application for every item and puts the
// selection back once per item. On a long document those made opening grow with the square
// of the number of items; here the selection is put back once per frame for all of them.
import type { Ctx } from '@milkdown/kit/ctx';
import { listItemBlockConfig } from '@milkdown/kit/component/list-item-block';
import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import { TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView, NodeViewConstructor } from '@milkdown/kit/prose/view';
import DOMPurify from 'dompurify';
import { ignoreOutsideContent } from './content_mutations.ts';
import { element } from './dom_element.ts';

// The labels are a handful of icons and numbers: each is cleaned and read once, then copied.
const labelTemplates = new Map<string, HTMLTemplateElement>();
function labelContent(label: string): Node {
  let template = labelTemplates.get(label);
  if (!template) {
    template = document.createElement('template');
    template.innerHTML = DOMPurify.sanitize(label.trim());
    labelTemplates.set(label, template);
  }
  return template.content.cloneNode(true);
}

function labelKind(node: ProseNode): string {
  const { checked, listType } = node.attrs as { checked: boolean | null; listType: string };
  if (checked == null) return listType === 'bullet' ? 'bullet' : 'ordered';
  return checked ? 'checked' : 'unchecked';
}

// Items drawn in one go keep the selection the view had when the first of them was drawn.
const pendingSelection = new WeakMap<EditorView, { anchor: number; head: number }>();
function restoreSelectionNextFrame(view: EditorView): void {
  if (pendingSelection.has(view)) return;
  pendingSelection.set(view, { anchor: view.state.selection.anchor, head: view.state.selection.head });
  requestAnimationFrame(() => {
    const kept = pendingSelection.get(view)!;
    pendingSelection.delete(view);
    if (view.isDestroyed) return;
    const { state } = view;
    const size = state.doc.content.size;
    if (kept.anchor > size || kept.head > size) return;
    view.dispatch(state.tr.setSelection(TextSelection.between(state.doc.resolve(kept.anchor), state.doc.resolve(kept.head))));
  });
}

export function listItemView(ctx: Ctx): NodeViewConstructor {
  return (initialNode, view, getPos) => {
    const renderLabel = ctx.get(listItemBlockConfig.key).renderLabel;
    const dom = element('div', 'milkdown-list-item-block');
    const item = element('li', 'list-item');
    const labelWrapper = element('div', 'label-wrapper');
    labelWrapper.setAttribute('contenteditable', 'false');
    const label = document.createElement('span');
    const children = element('div', 'children');
    const contentDOM = element('div', 'content-dom');
    contentDOM.setAttribute('data-content-dom', 'true');
    labelWrapper.append(label);
    children.append(contentDOM);
    item.append(labelWrapper, children);
    dom.append(item);

    let node = initialNode;
    let drawnLabel: string | null = null;
    const draw = () => {
      const { label: text, listType, checked } = node.attrs as { label: string; listType: string; checked: boolean | null };
      label.className = ['milkdown-icon', 'label', !view.editable && 'readonly', labelKind(node)].filter(Boolean).join(' ');
      const icon = renderLabel({ label: text, listType, checked: checked ?? undefined, readonly: !view.editable });
      if (icon !== drawnLabel) {
        drawnLabel = icon;
        label.replaceChildren(...(icon ? [labelContent(icon)] : []));
      }
    };
    draw();
    labelWrapper.addEventListener('pointerdown', (event) => {
      event.stopPropagation();
      event.preventDefault();
      const { checked } = node.attrs as { checked: boolean | null };
      const pos = getPos();
      if (checked == null || !view.editable || pos == null) return;
      if (!view.hasFocus()) view.focus();
      view.dispatch(view.state.tr.setNodeAttribute(pos, 'checked', !checked));
    });
    restoreSelectionNextFrame(view);

    const select = (selected: boolean) => {
      dom.classList.toggle('selected', selected);
      item.classList.toggle('ProseMirror-selectednode', selected);
    };
    return {
      dom,
      contentDOM,
      update: (updated) => {
        if (updated.type !== initialNode.type) return false;
        if (updated.sameMarkup(node) && updated.content.eq(node.content)) return true;
        node = updated;
        draw();
        return true;
      },
      ignoreMutation: ignoreOutsideContent(contentDOM),
      selectNode: () => select(true),
      deselectNode: () => select(false),
      destroy: () => {
        dom.remove();
        contentDOM.remove();
      },
    };
  };
}
