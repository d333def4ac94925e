// The text the editor is created with, and what its serialisation becomes before the
// round trip compares it with the file.
import { fixEditorOutput } from '../editor_output_fixes.ts';
import { splitFrontMatter } from '../front_matter.ts';
import { toEditorImages } from '../image_ratio_lines.ts';

// A new blank document: an empty title and an empty paragraph (the editor's reader makes a
// lone <br /> an empty paragraph, and keeps none after a last heading otherwise).
export const NEW_DOCUMENT_TEMPLATE = '# \n\n<br />\n';

// The front matter stays with the file; the editor sees the body in its image form. A
// byte-order mark left at the body's start (after front matter) is dropped: the reader
// loses every emphasis of a text that begins with one.
export function editorText(fileText: string, newDocument: boolean): string {
  const body = splitFrontMatter(fileText).body.replace(/^\uFEFF/, '');
  return toEditorImages(newDocument && body.trim() === '' ? NEW_DOCUMENT_TEMPLATE : body);
}

export const editorOutput = fixEditorOutput;
