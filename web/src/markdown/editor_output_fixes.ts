// Repairs of the editor's Markdown before it is compared with the file: the escape the
// serialiser puts before an alert marker at the start of a quote line, image ratios moved
// back into their comment lines, and the blank line the empty paragraph the editor keeps
// after a last list, table or quote would add at the end of the file.
import { fromEditorImages } from './image_ratio_lines.ts';

const ESCAPED_ALERT = /^((?: {0,3}> ?)+)\\(\[!(?:NOTE|TIP|IMPORTANT|WARNING|CAUTION)\])/gim;

const TRAILING_BLANK_LINES = /\n{2,}$/;

export function fixEditorOutput(markdown: string): string {
  return fromEditorImages(markdown.replace(ESCAPED_ALERT, '$1$2')).replace(TRAILING_BLANK_LINES, '\n');
}
