// The layout node: a valid layout island (read from Markdown or HTML) becomes one atomic
// block holding its model, and is written back as the island's own source.
import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import type { Node } from '@milkdown/kit/prose/model';
import { $nodeSchema, $remark, $view } from '@milkdown/kit/utils';
import type { UiLanguage } from '../../i18n/translate.ts';
import { isValidLayoutModel, parseLayout, serializeLayout, type LayoutModel } from '../layout_columns.ts';
import { PersistentLayoutView } from './persistent_layout_view.ts';

export const PERSISTENT_LAYOUT = 'tiruPersistentLayout';

interface MdNode {
  type: string;
  value?: string;
  model?: LayoutModel;
  children?: MdNode[];
}

function layoutOf(node: MdNode): LayoutModel | null {
  const html = node.type === 'html' ? node.value : node.type === 'paragraph' && node.children?.length === 1 && node.children[0]!.type === 'html' ? node.children[0]!.value : undefined;
  if (html === undefined || !/^\s*<div\b/i.test(html)) return null;
  const parsed = parseLayout(html.trim());
  return parsed.ok ? parsed.model : null;
}

function readLayouts(parent: MdNode): void {
  // Raw HTML inside a paragraph is inline; only whole blocks can become the node.
  if (parent.type === 'paragraph' || !parent.children) return;
  parent.children = parent.children.map((child) => {
    const model = layoutOf(child);
    if (model) return { type: PERSISTENT_LAYOUT, model };
    readLayouts(child);
    return child;
  });
}

export const remarkPersistentLayout = () => (tree: MdNode) => readLayouts(tree);

const layoutRemark = $remark('tiruPersistentLayoutRemark', () => remarkPersistentLayout as never);

function modelFromElement(element: HTMLElement): LayoutModel | null {
  const parsed = parseLayout(element.outerHTML);
  return parsed.ok ? parsed.model : null;
}

const layoutSchema = $nodeSchema(PERSISTENT_LAYOUT, () => ({
  group: 'block',
  atom: true,
  selectable: true,
  draggable: false,
  isolating: true,
  attrs: { model: { default: null } },
  parseDOM: [{ tag: 'div[data-tiru-layout="1"]', priority: 100, getAttrs: (element: HTMLElement) => { const model = modelFromElement(element); return model ? { model } : false; } }],
  toDOM: (node: Node) => {
    const template = document.createElement('template');
    template.innerHTML = isValidLayoutModel(node.attrs.model) ? serializeLayout(node.attrs.model) : '<div></div>';
    return template.content.firstElementChild as HTMLElement;
  },
  parseMarkdown: {
    match: (node) => node.type === PERSISTENT_LAYOUT,
    runner: (state, node, type) => {
      state.addNode(type, { model: (node as MdNode).model });
    },
  },
  toMarkdown: {
    match: (node) => node.type.name === PERSISTENT_LAYOUT,
    runner: (state, node) => {
      state.addNode('html', undefined, serializeLayout(node.attrs.model as LayoutModel));
    },
  },
}));

export interface PersistentLayoutOptions {
  language: UiLanguage;
  imageUrl?(source: string): string;
}

export function persistentLayout(options: PersistentLayoutOptions): MilkdownPlugin[] {
  const view = $view(layoutSchema.node, () => (node, editorView, getPos) => new PersistentLayoutView(node, editorView, getPos as () => number | undefined, options));
  return [layoutRemark, layoutSchema, view].flat();
}
