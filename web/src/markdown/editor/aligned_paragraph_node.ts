// The centred or right-aligned paragraph: read from its controlled wrapper (opening tag,
// paragraph, closing tag as three siblings) and written back as that wrapper.
import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import type { Node } from '@milkdown/kit/prose/model';
import { $nodeSchema, $remark } from '@milkdown/kit/utils';
import type { Handle } from 'mdast-util-to-markdown';
import { alignedOpen, isAlignedOpen, type Alignment } from '../aligned_paragraphs.ts';
import { alignmentFromElement } from '../appearance_from_html.ts';

export const ALIGNED_PARAGRAPH = 'tiruAlignedParagraph';

interface MdNode {
  type: string;
  value?: string;
  align?: Alignment;
  children?: MdNode[];
}

// Raw HTML, or a paragraph holding only raw HTML, as its text.
function rawHtml(node: MdNode | undefined): string | null {
  if (!node) return null;
  if (node.type === 'html') return node.value ?? null;
  const only = node.type === 'paragraph' && node.children?.length === 1 ? node.children[0]! : null;
  return only?.type === 'html' ? (only.value ?? null) : null;
}

function groupAligned(parent: MdNode): void {
  const children = parent.children;
  if (!children) return;
  children.forEach(groupAligned);
  // A list item must start with a plain paragraph, so a wrapper there stays raw HTML.
  const firstAllowed = parent.type === 'listItem' ? 1 : 0;
  for (let index = children.length - 3; index >= firstAllowed; index -= 1) {
    const open = rawHtml(children[index]);
    const align = open === null ? null : isAlignedOpen(open.trim());
    const paragraph = children[index + 1]!;
    if (!align || paragraph.type !== 'paragraph' || rawHtml(paragraph) !== null || rawHtml(children[index + 2])?.trim() !== '</div>') continue;
    children.splice(index, 3, { type: ALIGNED_PARAGRAPH, align, children: paragraph.children ?? [] });
  }
}

export const remarkControlledBlock = () => (tree: MdNode) => groupAligned(tree);

const controlledBlock = $remark('tiruControlledBlockRemark', () => remarkControlledBlock as never);

const writtenAlignment = (align: unknown): Alignment => (align === 'right' ? 'right' : 'center');

// An empty one is written as an empty paragraph: a wrapper around nothing would not read back.
const alignedParagraphHandler: Handle = (node, parent, state, info) => {
  if (((node as MdNode).children ?? []).length === 0) return state.handle({ type: 'paragraph', children: [] }, parent, state, info);
  const close = '</div>';
  const tracker = state.createTracker(info);
  let value = tracker.move(`${alignedOpen(writtenAlignment((node as MdNode).align))}\n\n`);
  value += tracker.move(state.containerPhrasing(node as never, { ...tracker.current(), before: '\n', after: '\n' }));
  return value + tracker.move(`\n\n${close}`);
};

const alignedSchema = $nodeSchema(ALIGNED_PARAGRAPH, () => ({
  content: 'inline*',
  group: 'block',
  attrs: { align: { default: 'center' } },
  parseDOM: [{ tag: 'div[data-tiru-align]', getAttrs: (element: HTMLElement) => (alignmentFromElement(element) ? { align: alignmentFromElement(element) } : false) }],
  toDOM: (node: Node) => ['div', { 'data-tiru-align': writtenAlignment(node.attrs.align), style: `text-align:${writtenAlignment(node.attrs.align)}` }, 0],
  parseMarkdown: {
    match: (node) => node.type === ALIGNED_PARAGRAPH,
    runner: (state, node, type) => {
      state.openNode(type, { align: writtenAlignment(node.align) });
      state.next(node.children as never);
      state.closeNode();
    },
  },
  toMarkdown: {
    match: (node) => node.type.name === ALIGNED_PARAGRAPH,
    runner: (state, node) => {
      state.openNode(ALIGNED_PARAGRAPH, undefined, { align: writtenAlignment(node.attrs.align) });
      state.next(node.content);
      state.closeNode();
    },
  },
}));

export const alignedParagraphHandlers: Record<string, Handle> = { [ALIGNED_PARAGRAPH]: alignedParagraphHandler };

export const alignedParagraph: MilkdownPlugin[] = [controlledBlock, alignedSchema].flat();
