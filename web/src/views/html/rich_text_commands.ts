// Formatting commands on an editable frame's document, through the web view's editing commands.

export interface RecordedFormat {
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strike: boolean;
  fore: string;
  size: string;
  block: string;
}

// The document does not know the page's colour variables: the toolbar writes literal colours
// (ink, deep accent, red, blue, dark yellow).
export const TEXT_COLOURS = ['#1d1d1f', '#c0532b', '#c0392b', '#1f6feb', '#b8860b'] as const;

const TOGGLES = [
  ['bold', 'bold'],
  ['italic', 'italic'],
  ['underline', 'underline'],
  ['strike', 'strikeThrough'],
] as const;

const PAINTED_BLOCKS = new Set(['H1', 'H2', 'H3', 'H4', 'P']);

export function runCommand(doc: Document, command: string, value?: string): void {
  doc.execCommand('styleWithCSS', false, 'true');
  doc.execCommand(command, false, value);
}

export function recordFormat(doc: Document): RecordedFormat {
  const state = (command: string) => doc.queryCommandState(command);
  const value = (command: string) => String(doc.queryCommandValue(command) ?? '');
  return {
    bold: state('bold'),
    italic: state('italic'),
    underline: state('underline'),
    strike: state('strikeThrough'),
    fore: value('foreColor'),
    size: value('fontSize'),
    block: value('formatBlock').toUpperCase(),
  };
}

// Gives the selection the recorded format: each style toggled where it differs.
export function applyFormat(doc: Document, format: RecordedFormat): void {
  for (const [field, command] of TOGGLES) {
    if (doc.queryCommandState(command) !== format[field]) runCommand(doc, command);
  }
  if (format.fore !== '') runCommand(doc, 'foreColor', format.fore);
  if (format.size !== '') runCommand(doc, 'fontSize', format.size);
  if (PAINTED_BLOCKS.has(format.block)) runCommand(doc, 'formatBlock', format.block);
}

export function clearFormatting(doc: Document): void {
  runCommand(doc, 'removeFormat');
  runCommand(doc, 'formatBlock', 'P');
}
