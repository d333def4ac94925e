// How the editor writes Markdown: "-" bullets, tight lists kept tight, line breaks in table
// cells as <br>, and table padding that counts East Asian wide characters twice.
import type { Handle, Join, Options } from 'mdast-util-to-markdown';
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

export function writerOptions(previous: Options): Options {
  return {
    ...previous,
    bullet: '-',
    join: [...(previous.join ?? []), listJoin],
    handlers: { ...previous.handlers, ...tableCellHandlers(previous.handlers ?? {}) },
  };
}

export const gfmWriterOptions = { stringLength: eastAsianWidth };
