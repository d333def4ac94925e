// How the editor writes Markdown: "-" bullets, tight lists kept tight, line breaks in table
// cells as <br>, table padding that counts East Asian wide characters twice, and the
// controlled appearance tags.
import type { Handle, Join, Options } from 'mdast-util-to-markdown';
import { alignedParagraphHandlers } from './aligned_paragraph_node.ts';
import { appearanceHandlers } from './appearance_marks.ts';
import { eastAsianWidth } from './east_asian_width.ts';

type Handlers = NonNullable<Options['handlers']>;

const inTableCell = (state: Parameters<Handle>[2]) => state.stack.includes('tableCell');

const LONE_BR = /^<br\s*\/>$/i;

// The writer's default, also for lists whose `spread` came from the page as text.
export const listJoin: Join = (left, right, parent, state) => {
  if (!('spread' in parent)) return undefined;
  const spread = String(parent.spread);
  if (spread !== 'true' && spread !== 'false') return undefined;
  if (left.type === 'paragraph') {
    if (right.type === 'paragraph' || right.type === 'definition') return undefined;
    if (right.type === 'heading' && state.options.setext && right.depth < 3) return undefined;
  }
  return spread === 'true' ? 1 : 0;
};

export function tableCellHandlers(previous: Handlers): Handlers {
  const text = previous.text as Handle | undefined;
  const html = previous.html as Handle | undefined;
  return {
    break: (_node, _parent, state) => (inTableCell(state) ? '<br>' : '\\\n'),
    text: (node, parent, state, info) => {
      const value = (node as { value: string }).value;
      if (inTableCell(state) && value.includes('\n')) {
        return value.split('\n').map((line) => state.safe(line, { ...info, before: '', after: '', encode: [] })).join('<br>');
      }
      return text ? text(node, parent, state, info) : state.safe(value, info);
    },
    html: (node, parent, state, info) => {
      const value = (node as { value: string }).value;
      if (inTableCell(state) && LONE_BR.test(value) && parent && 'children' in parent && parent.children.length === 1) return '';
      return html ? html(node, parent, state, info) : value;
    },
  };
}

// A task item's check box. The CJK-friendly writer replaces the paragraph handler that
// would write it, so without this every edited to-do list lost its boxes.
const taskParagraph: Handle = (node, parent, state, info) => {
  const item = parent?.type === 'listItem' ? (parent as { checked?: boolean | null; children: unknown[] }) : null;
  const isTaskHead = item && typeof item.checked === 'boolean' && item.children.find((child) => (child as { type: string }).type === 'paragraph') === node;
  const box = isTaskHead ? `[${item.checked ? 'x' : ' '}] ` : '';
  const tracker = state.createTracker(info);
  tracker.move(box);
  const exit = state.enter('paragraph');
  const exitPhrasing = state.enter('phrasing');
  const empty = box !== '' && (node as { children: unknown[] }).children.length === 0;
  const value = state.containerPhrasing(empty ? { type: 'paragraph', children: [{ type: 'text', value: ' ' }] } : (node as never), { ...info, ...tracker.current() });
  exitPhrasing();
  exit();
  return box + value;
};

export function writerOptions(previous: Options): Options {
  return {
    ...previous,
    bullet: '-',
    join: [...(previous.join ?? []), listJoin],
    handlers: { ...previous.handlers, ...tableCellHandlers(previous.handlers ?? {}), paragraph: taskParagraph, ...appearanceHandlers, ...alignedParagraphHandlers },
  };
}

export const gfmWriterOptions = { stringLength: eastAsianWidth };
