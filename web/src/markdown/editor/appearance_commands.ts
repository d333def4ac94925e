// Applying and reading underline and colours over the selection, and the highlight toggle.
import type { MarkType, Node } from '@milkdown/kit/prose/model';
import type { EditorState, Transaction } from '@milkdown/kit/prose/state';
import { isPaletteToken } from '../appearance_palette.ts';
import { APPEARANCE_MARKS } from './appearance_marks.ts';

export type FormatCommand =
  | { id: 'clear-format' | 'restore-colors' | 'underline' }
  | { id: 'text-color' | 'background-color'; token?: string | null };

export interface FormatState {
  enabled: boolean;
  underline: boolean;
  textColor: string | null;
  backgroundColor: string | null;
}

const markType = (state: EditorState, name: string): MarkType => state.schema.marks[name]!;

// Each text node's value for the mark over the selection: its token ("on" for underline) or "off".
function valuesOf(state: EditorState, name: string): Set<string> {
  const type = markType(state, name);
  const values = new Set<string>();
  const { from, to } = state.selection;
  state.doc.nodesBetween(from, to, (node: Node) => {
    if (!node.isText) return;
    const mark = type.isInSet(node.marks);
    values.add(mark ? ((mark.attrs.token as string | undefined) ?? 'on') : 'off');
  });
  return values;
}

function colourState(values: Set<string>): string | null {
  if (values.size === 0) return null;
  if (values.size > 1) return 'mixed';
  const [value] = values;
  if (value === 'off') return null;
  return isPaletteToken(value) ? value : 'mixed';
}

export function formatState(state: EditorState): FormatState {
  const underline = valuesOf(state, APPEARANCE_MARKS.underline);
  return {
    enabled: !state.selection.empty,
    underline: underline.size === 1 && underline.has('on'),
    textColor: colourState(valuesOf(state, APPEARANCE_MARKS['text-color'])),
    backgroundColor: colourState(valuesOf(state, APPEARANCE_MARKS['background-color'])),
  };
}

export function applyFormat(state: EditorState, command: FormatCommand, composing = false): Transaction | null {
  const { from, to, empty } = state.selection;
  if (composing || empty) return null;
  const tr = state.tr;
  const remove = (name: string) => tr.removeMark(from, to, markType(state, name));
  switch (command.id) {
    case 'clear-format':
      Object.values(APPEARANCE_MARKS).forEach(remove);
      break;
    case 'restore-colors':
      remove(APPEARANCE_MARKS['text-color']);
      remove(APPEARANCE_MARKS['background-color']);
      break;
    case 'underline': {
      const type = markType(state, APPEARANCE_MARKS.underline);
      if (valuesOf(state, APPEARANCE_MARKS.underline).has('on')) tr.removeMark(from, to, type);
      else tr.addMark(from, to, type.create());
      return tr;
    }
    default: {
      const name = APPEARANCE_MARKS[command.id];
      remove(name);
      if (command.token) {
        if (!isPaletteToken(command.token)) return null;
        tr.addMark(from, to, markType(state, name).create({ token: command.token }));
      }
    }
  }
  return tr.docChanged ? tr : null;
}

// Yellow background on, or off when the whole selection already has it; null for no selection.
export function toggleHighlight(state: EditorState): { tr: Transaction; on: boolean } | null {
  if (state.selection.empty) return null;
  const on = formatState(state).backgroundColor !== 'yellow';
  const tr = applyFormat(state, { id: 'background-color', token: on ? 'yellow' : null }) ?? state.tr;
  return { tr, on };
}
