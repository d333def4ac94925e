// Copies of whole blocks go through a real copy event, as any copy from the editor does: the
// clipboard gets the blocks' HTML, their Markdown as plain text and this run's marker, so
// pasting them back keeps their pictures. Without such an event the Markdown goes alone.
import { Fragment, Slice, type Node } from '@milkdown/kit/prose/model';
import type { EditorView } from '@milkdown/kit/prose/view';
import { copyText } from '../../bridge/copy_text';
import { markOwnCopy } from '../../markdown/editor/copy_marker';

export interface BlockCopy {
  blocks: readonly Node[];
  markdown: string;
  documentPath: string | null;
}

// Runs the copy command with the blocks waiting for its event; answers whether the event
// carried them.
export function copyThroughEvent(view: EditorView, copy: BlockCopy): boolean {
  let filled = false;
  const fill = (event: ClipboardEvent) => {
    const data = event.clipboardData;
    if (!data) return;
    const { dom } = view.serializeForClipboard(new Slice(Fragment.fromArray([...copy.blocks]), 0, 0));
    data.clearData();
    data.setData('text/html', dom.innerHTML);
    data.setData('text/plain', copy.markdown);
    markOwnCopy(data, copy.documentPath);
    // The editor leaves a handled event alone, so its own selection is not copied over ours.
    event.preventDefault();
    filled = true;
  };
  // Some engines enable the copy command over a collapsed selection only when the page
  // claims it by cancelling "beforecopy".
  const claim = (event: Event) => event.preventDefault();
  const root = view.dom.ownerDocument;
  root.addEventListener('beforecopy', claim, true);
  root.addEventListener('copy', fill, true);
  try {
    view.focus();
    return root.execCommand('copy') && filled;
  } catch {
    return false;
  } finally {
    root.removeEventListener('beforecopy', claim, true);
    root.removeEventListener('copy', fill, true);
  }
}

export async function copyBlocks(view: EditorView, copy: BlockCopy): Promise<void> {
  if (!copyThroughEvent(view, copy)) await copyText(copy.markdown);
}
