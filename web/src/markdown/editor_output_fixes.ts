// Two repairs of the editor's Markdown before it is compared with the file: the escape the
// serialiser puts before an alert marker at the start of a quote line, and image ratios
// moved back into their comment lines.
import { fromEditorImages } from './image_ratio_lines.ts';

const ESCAPED_ALERT = /^((?: {0,3}> ?)+)\\(\[!(?:NOTE|TIP|IMPORTANT|WARNING|CAUTION)\])/gim;

export function fixEditorOutput(markdown: string): string {
  return fromEditorImages(markdown.replace(ESCAPED_ALERT, '$1$2'));
}
