// Which node a click on the editor is about: the kind comes from the clicked element, the node
// of that kind from the clicked element and the document position under the pointer, so only
// the few nodes around the click are looked at.
import type { Node } from '@milkdown/kit/prose/model';
import type { EditorView } from '@milkdown/kit/prose/view';
import { ADVANCED_TABLE } from '../../markdown/editor/advanced_table_node';
import { RICH_LINK_KINDS, type RichLinkKind } from '../../markdown/editor/link_rules';
import { PERSISTENT_LAYOUT } from '../../markdown/editor/persistent_layout_node';
import { richLinkBlockKind } from '../../markdown/editor/rich_link_blocks';
import type { ToolbarTarget } from './node_toolbar_parts';
import { ADVANCED_TABLE_VIEW } from './table_toolbar';

export type Kind = RichLinkKind | 'layout' | 'image' | 'table' | 'math' | 'code';

interface KindRule {
  kind: Kind;
  selector: string;
  accepts(node: Node): boolean;
}

const isFormulaBlock = (node: Node) => node.type.name === 'code_block' && String(node.attrs.language ?? '').toLowerCase() === 'latex';
const CODE_SELECTOR = '.milkdown-code-block';

// In the order a click is matched: the first kind whose element holds the click and whose node
// is found wins. A formula block is a code block, so a code block's element is tried as a
// formula before it is taken as code.
const KINDS: readonly KindRule[] = [
  ...RICH_LINK_KINDS.map((kind): KindRule => ({ kind, selector: `[data-tiru-rich-link="${kind}"]`, accepts: (node) => richLinkBlockKind(node) === kind })),
  { kind: 'layout', selector: '[data-tiru-layout-view="1"]', accepts: (node) => node.type.name === PERSISTENT_LAYOUT },
  { kind: 'image', selector: '.milkdown-image-block', accepts: (node) => node.type.name === 'image-block' },
  { kind: 'table', selector: `.milkdown-table-block, table, ${ADVANCED_TABLE_VIEW}`, accepts: (node) => node.type.name === 'table' || node.type.name === ADVANCED_TABLE },
  { kind: 'math', selector: `span[data-type="math_inline"], ${CODE_SELECTOR}`, accepts: (node) => node.type.name === 'math_inline' || isFormulaBlock(node) },
  { kind: 'code', selector: CODE_SELECTOR, accepts: (node) => node.type.name === 'code_block' && !isFormulaBlock(node) },
];

// An element of any kind: a press there belongs to some node's toolbar.
export const ANY_KIND = [...new Set(KINDS.map((rule) => rule.selector))].join(', ');

export interface Click {
  element: Element;
  x: number;
  y: number;
}

interface Candidate {
  node: Node;
  target: ToolbarTarget;
  byElement: boolean;
}

// The start of every node around `pos`: its ancestors and its neighbours on either side.
function addNodesAround(doc: Node, pos: number, starts: Set<number>): void {
  const $pos = doc.resolve(pos);
  for (let depth = 1; depth <= $pos.depth; depth++) starts.add($pos.before(depth));
  if ($pos.nodeAfter) starts.add(pos);
  if ($pos.nodeBefore) starts.add(pos - $pos.nodeBefore.nodeSize);
}

// Every node near the click, each with its element, and whether it matches by element or only
// because the position under the pointer lies inside it.
function candidatesOf(view: EditorView, click: Click): Candidate[] {
  const { doc } = view.state;
  const starts = new Set<number>();
  const pointer = view.posAtCoords({ left: click.x, top: click.y });
  if (pointer) {
    addNodesAround(doc, pointer.pos, starts);
    if (pointer.inside >= 0) addNodesAround(doc, pointer.inside, starts);
  }
  if (view.dom.contains(click.element)) addNodesAround(doc, view.posAtDOM(click.element, 0), starts);
  const candidates: Candidate[] = [];
  for (const pos of starts) {
    const node = doc.nodeAt(pos);
    const element = view.nodeDOM(pos);
    if (!node || !(element instanceof HTMLElement)) continue;
    const byElement = element === click.element || element.contains(click.element) || click.element.contains(element);
    // An atom holds no position, so the pointer is inside it only when it is the node hit.
    const underPointer = pointer !== null && (pointer.inside === pos || (pos < pointer.pos && pointer.pos < pos + node.nodeSize));
    if (byElement || underPointer) candidates.push({ node, target: { pos, size: node.nodeSize, element }, byElement });
  }
  return candidates;
}

// The kind of the click and its node: element matches first, then the smaller node.
export function targetOf(view: EditorView, click: Click): { kind: Kind; found: ToolbarTarget } | null {
  const candidates = candidatesOf(view, click);
  for (const rule of KINDS) {
    if (!click.element.closest(rule.selector)) continue;
    const best = candidates
      .filter((candidate) => rule.accepts(candidate.node))
      .sort((a, b) => Number(b.byElement) - Number(a.byElement) || a.target.size - b.target.size)[0];
    if (best) return { kind: rule.kind, found: best.target };
  }
  return null;
}
