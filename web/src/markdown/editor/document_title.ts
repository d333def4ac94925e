// What the first line of a Markdown text says about its title: whether the new-document
// classes apply, and which file name a first save suggests.
const TITLE_LINE = /^#(?:[ \t]+(.*))?$/;
const TITLE_WITH_TEXT = /^#[ \t]+(.*)$/;
const FORBIDDEN_IN_NAMES = /[\\/:*?"<>|]/g;
const CONTROL_CHARACTERS = /[\u0000-\u001f\u007f-\u009f]/g;
const NAME_LIMIT = 80;

const normalisedLines = (markdown: string) => markdown.replace(/\r\n?/g, '\n').split('\n');
const isBlank = (text: string) => text.trim() === '';

export interface DocumentTitleState {
  titleEmpty: boolean;
  bodyEmpty: boolean;
}

export function documentTitleState(markdown: string): DocumentTitleState {
  const [first = '', ...rest] = normalisedLines(markdown);
  const title = TITLE_LINE.exec(first);
  if (!title) return { titleEmpty: true, bodyEmpty: isBlank(markdown) };
  return { titleEmpty: isBlank(title[1] ?? ''), bodyEmpty: rest.every(isBlank) };
}

const tidy = (name: string) => name.trim().replace(/[. ]+$/, '');

// Cut by code points, so that a character outside the basic plane is never split in two.
const cutToLimit = (name: string) => Array.from(name).slice(0, NAME_LIMIT).join('');

export function suggestFileName(markdown: string, fallback: string): string {
  const title = TITLE_WITH_TEXT.exec(normalisedLines(markdown)[0] ?? '');
  if (!title) return fallback;
  const cleaned = tidy(title[1]!.replace(CONTROL_CHARACTERS, ' ').replace(FORBIDDEN_IN_NAMES, ' ').replace(/\s+/g, ' '));
  const name = tidy(cutToLimit(cleaned));
  return name === '' ? fallback : `${name}.md`;
}
