// The advanced table as one atom block whose only attribute is its model: read from a
// paragraph that is one valid table island, written back as that island's source.
import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import type { Node } from '@milkdown/kit/prose/model';
import { $nodeSchema, $remark } from '@milkdown/kit/utils';
import { isValidAdvancedTableModel, parseAdvancedTable, serializeAdvancedTable, type AdvancedTableModel } from '../advanced_table.ts';
import { parseHtmlFragment } from '../html_fragment.ts';

export const ADVANCED_TABLE = 'tiruAdvancedTable';

interface MdNode {
  type: string;
  value?: string;
  model?: AdvancedTableModel;
  children?: MdNode[];
}

// Raw HTML standing alone, or as the only child of a paragraph.
function islandSource(node: MdNode): string | null {
  if (node.type === 'html') return node.value ?? null;
  const only = node.type === 'paragraph' && node.children?.length === 1 ? node.children[0]! : null;
  return only?.type === 'html' ? (only.value ?? null) : null;
}

const CONTAINERS = new Set(['root', 'blockquote', 'listItem']);

function readTables(parent: MdNode): void {
  const children = parent.children;
  if (!children) return;
  children.forEach(readTables);
  if (!CONTAINERS.has(parent.type)) return;
  // A list item must open with a paragraph, so an island first in one stays raw HTML.
  const first = parent.type === 'listItem' ? 1 : 0;
  for (let index = first; index < children.length; index += 1) {
    const source = islandSource(children[index]!);
    if (source === null || !/^\s*<table\b/i.test(source)) continue;
    const parsed = parseAdvancedTable(source);
    if (parsed.ok) children[index] = { type: ADVANCED_TABLE, model: parsed.model };
  }
}

export const remarkAdvancedTable = () => (tree: MdNode) => readTables(tree);

const tableRemark = $remark('tiruAdvancedTableRemark', () => remarkAdvancedTable as never);

const checkModel = (value: unknown) => {
  if (!isValidAdvancedTableModel(value)) throw new RangeError('invalid advanced table model');
};

// The island's own elements: what a copy carries and a paste reads back.
function islandElement(model: AdvancedTableModel): HTMLElement {
  return parseHtmlFragment(serializeAdvancedTable(model)).firstElementChild as HTMLElement;
}

const tableSchema = $nodeSchema(ADVANCED_TABLE, () => ({
  group: 'block',
  atom: true,
  selectable: true,
  draggable: false,
  isolating: true,
  attrs: { model: { validate: checkModel } },
  parseDOM: [
    {
      tag: 'table[data-tiru-table="1"]',
      priority: 100,
      getAttrs: (element: HTMLElement) => {
        const parsed = parseAdvancedTable(element.outerHTML);
        return parsed.ok ? { model: parsed.model } : false;
      },
    },
  ],
  toDOM: (node: Node) => islandElement(node.attrs.model as AdvancedTableModel),
  parseMarkdown: {
    match: (node) => node.type === ADVANCED_TABLE,
    runner: (state, node, type) => {
      state.addNode(type, { model: node.model });
    },
  },
  toMarkdown: {
    match: (node) => node.type.name === ADVANCED_TABLE,
    runner: (state, node) => {
      state.addNode('html', undefined, serializeAdvancedTable(node.attrs.model as AdvancedTableModel));
    },
  },
}));

export const advancedTableNode: MilkdownPlugin[] = [tableRemark, tableSchema].flat();
