// The editor's answers to the page's "tiru-editor-command" events: the highlight toggle and
// the format brush, which copies the marks (and a whole block's type) of the selection and
// lays them on the next range the mouse selects.
import type { Mark, NodeType } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey, TextSelection, type EditorState } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { toggleHighlight } from './appearance_commands.ts';

export const formatBrushKey = new PluginKey('tiru-format-brush');
export const EDITOR_COMMAND_EVENT = 'tiru-editor-command';
export const EDITOR_BRUSH_EVENT = 'tiru-editor-brush';
const ARMED_CLASS = 'tiru-format-brush-active';

interface BlockType {
  type: NodeType;
  attrs: Record<string, unknown>;
}

export interface BrushLoad {
  marks: readonly Mark[];
  block: BlockType | null;
}

const isLink = (mark: Mark) => mark.type.name === 'link';
const BRUSHED_BLOCKS = new Set(['paragraph', 'heading']);

// What the brush takes from the selection: the first text node's marks but links, and the
// block type when the selection is exactly one whole top-level paragraph or heading.
export function brushLoad(state: EditorState): BrushLoad | null {
  const { from, to, $from, $to } = state.selection;
  let marks: readonly Mark[] | null = null;
  state.doc.nodesBetween(from, to, (node) => {
    if (marks === null && node.isText) marks = node.marks.filter((mark) => !isLink(mark));
    return marks === null;
  });
  if (marks === null) return null;
  const parent = $from.parent;
  const whole = $from.depth === 1 && $from.sameParent($to) && BRUSHED_BLOCKS.has(parent.type.name) && $from.parentOffset === 0 && $to.parentOffset === parent.content.size;
  return { marks, block: whole ? { type: parent.type, attrs: { ...parent.attrs } } : null };
}

// The load laid over the selection: every mark but links replaced (code marks last), and the
// block type given to each top-level paragraph or heading the range touches.
export function brushApply(state: EditorState, load: BrushLoad) {
  const { from, to } = state.selection;
  const tr = state.tr;
  state.doc.nodesBetween(from, to, (node) => {
    if (!node.isText) return;
    for (const mark of node.marks) if (!isLink(mark)) tr.removeMark(from, to, mark.type);
  });
  const ordered = [...load.marks].sort((a, b) => Number(a.type.spec.code === true) - Number(b.type.spec.code === true));
  for (const mark of ordered) tr.addMark(from, to, mark);
  const block = load.block;
  if (block) {
    state.doc.forEach((node, pos) => {
      if (pos + node.nodeSize <= from || pos >= to || !BRUSHED_BLOCKS.has(node.type.name)) return;
      if (node.type !== block.type || node.attrs.level !== block.attrs.level) tr.setNodeMarkup(pos, block.type, block.attrs);
    });
  }
  return tr.setSelection(TextSelection.create(tr.doc, tr.mapping.map(to)));
}

function report(view: EditorView, id: string, on?: boolean): void {
  view.dom.dispatchEvent(new CustomEvent(EDITOR_BRUSH_EVENT, { bubbles: true, detail: on === undefined ? { id } : { id, on } }));
}

const collapseToEnd = (view: EditorView) => view.state.tr.setSelection(TextSelection.create(view.state.doc, view.state.selection.to));

export function formatBrushPlugin(): Plugin {
  let load: BrushLoad | null = null;
  return new Plugin({
    key: formatBrushKey,
    view(view) {
      const disarm = (id: string) => {
        load = null;
        view.dom.classList.remove(ARMED_CLASS);
        report(view, id);
      };
      const onCommand = (event: Event) => {
        const id = (event as CustomEvent<{ id?: string }>).detail?.id;
        if (id === 'highlight') {
          const result = toggleHighlight(view.state);
          if (!result) return;
          view.dispatch(result.tr);
          view.dispatch(collapseToEnd(view));
          view.focus();
          report(view, 'highlight', result.on);
        } else if (id === 'copy-format') {
          if (!view.editable || view.composing) return;
          const taken = view.state.selection.empty ? null : brushLoad(view.state);
          if (!taken) return report(view, 'brush-empty');
          load = taken;
          view.dispatch(collapseToEnd(view));
          view.focus();
          view.dom.classList.add(ARMED_CLASS);
          report(view, 'brush-armed');
        }
      };
      const onMouseUp = (event: MouseEvent) => {
        if (!load || event.button !== 0) return;
        window.setTimeout(() => {
          if (!load || !view.editable || view.state.selection.empty) return;
          view.dispatch(brushApply(view.state, load));
          disarm('brush-applied');
        }, 0);
      };
      const onKeyDown = (event: KeyboardEvent) => {
        if (!load || event.key !== 'Escape') return;
        event.preventDefault();
        disarm('brush-cancelled');
      };
      view.dom.addEventListener(EDITOR_COMMAND_EVENT, onCommand);
      view.dom.addEventListener('mouseup', onMouseUp);
      view.dom.addEventListener('keydown', onKeyDown);
      return {
        destroy() {
          view.dom.removeEventListener(EDITOR_COMMAND_EVENT, onCommand);
          view.dom.removeEventListener('mouseup', onMouseUp);
          view.dom.removeEventListener('keydown', onKeyDown);
        },
      };
    },
  });
}
