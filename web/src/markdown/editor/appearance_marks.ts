// Underline, text colour and background colour as editor marks, read from and written as the
// controlled inline tags. Declared in nesting order, so an underline always wraps a text
// colour, which wraps a background colour.
import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import type { Mark } from '@milkdown/kit/prose/model';
import { $markSchema, $remark } from '@milkdown/kit/utils';
import type { Handle } from 'mdast-util-to-markdown';
import { controlledMarkFromElement } from '../appearance_from_html.ts';
import { isPaletteToken, paletteColour } from '../appearance_palette.ts';
import { controlledClose, controlledOpen, parseControlledClose, parseControlledTag, type ControlledKind } from '../controlled_tags.ts';

export const APPEARANCE_MARKS: Record<ControlledKind, string> = {
  underline: 'tiruUnderline',
  'text-color': 'tiruTextColor',
  'background-color': 'tiruBackgroundColor',
};

const KIND_OF = new Map(Object.entries(APPEARANCE_MARKS).map(([kind, name]) => [name, kind as ControlledKind]));

interface MdNode {
  type: string;
  value?: string;
  token?: string | null;
  children?: MdNode[];
}

// One child list with every run from a controlled opening tag to its closing tag made one
// node; a stray or unclosed tag leaves the list exactly as it was.
function groupControlled(children: MdNode[]): MdNode[] | null {
  const root: MdNode[] = [];
  const open: { node: MdNode; tagName: string }[] = [];
  let changed = false;
  for (const child of children) {
    const target = open.length > 0 ? open[open.length - 1]!.node.children! : root;
    if (child.type === 'html' && child.value !== undefined) {
      const tag = parseControlledTag(child.value);
      if (tag) {
        const node: MdNode = { type: APPEARANCE_MARKS[tag.kind], token: tag.token, children: [] };
        target.push(node);
        open.push({ node, tagName: tag.tagName });
        changed = true;
        continue;
      }
      const close = parseControlledClose(child.value);
      if (close) {
        if (open.length === 0 || open[open.length - 1]!.tagName !== close) return null;
        open.pop();
        continue;
      }
    }
    target.push(child);
  }
  return open.length === 0 && changed ? root : null;
}

export function remarkControlledInline() {
  const walk = (node: MdNode) => {
    if (!node.children) return;
    node.children.forEach(walk);
    const grouped = groupControlled(node.children);
    if (grouped) node.children = grouped;
  };
  return (tree: MdNode) => walk(tree);
}

const controlledInline = $remark('tiruControlledInlineRemark', () => remarkControlledInline as never);

// The writer's handler: canonical opening tag, the content as phrasing between the tags, the
// closing tag.
export const appearanceHandlers: Record<string, Handle> = Object.fromEntries(
  Object.entries(APPEARANCE_MARKS).map(([kind, name]) => {
    const handle: Handle = (node, _parent, state, info) => {
      const open = controlledOpen(kind as ControlledKind, (node as MdNode).token);
      const close = controlledClose(kind as ControlledKind);
      const tracker = state.createTracker(info);
      let value = tracker.move(open);
      value += tracker.move(state.containerPhrasing(node as never, { ...tracker.current(), before: value, after: close }));
      return value + tracker.move(close);
    };
    return [name, handle];
  }),
);

const validToken = (value: unknown) => {
  if (!isPaletteToken(value)) throw new RangeError(`${String(value)} is not a palette token`);
};

function markSchema(kind: ControlledKind, tag: 'u' | 'span', attribute: string) {
  const name = APPEARANCE_MARKS[kind];
  const coloured = kind !== 'underline';
  return $markSchema(name, () => ({
    attrs: coloured ? { token: { default: 'gray', validate: validToken } } : undefined,
    parseDOM: [
      {
        tag: `${tag}[${attribute}]`,
        getAttrs: (element: HTMLElement) => {
          const found = controlledMarkFromElement(element);
          return found?.kind === kind ? (coloured ? { token: found.token } : {}) : false;
        },
      },
    ],
    toDOM: (mark: Mark) => {
      if (!coloured) return ['u', { 'data-tiru-format': 'underline' }, 0];
      const colour = paletteColour(mark.attrs.token as string)!;
      return kind === 'text-color'
        ? ['span', { 'data-tiru-text-color': colour.token, style: `color:${colour.text}` }, 0]
        : ['span', { 'data-tiru-background-color': colour.token, style: `background-color:${colour.background}` }, 0];
    },
    parseMarkdown: {
      match: (node) => node.type === name,
      runner: (state, node, markType) => {
        state.openMark(markType, coloured ? { token: node.token } : undefined);
        state.next(node.children as never);
        state.closeMark(markType);
      },
    },
    toMarkdown: {
      match: (mark) => mark.type.name === name,
      runner: (state, mark) => {
        state.withMark(mark, name, undefined, coloured ? { token: mark.attrs.token } : undefined);
      },
    },
  }));
}

export const appearanceMarks: MilkdownPlugin[] = [
  controlledInline,
  markSchema('underline', 'u', 'data-tiru-format'),
  markSchema('text-color', 'span', 'data-tiru-text-color'),
  markSchema('background-color', 'span', 'data-tiru-background-color'),
].flat();

export const appearanceKind = (markName: string): ControlledKind | undefined => KIND_OF.get(markName);
