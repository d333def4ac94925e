// The paragraphs of a Word XML member with the source offsets of their text elements, read
// by a small tokenizer: a regular expression cannot tell a paragraph from the paragraphs
// of a text box nested inside it.

export const WORD_NS = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const COMPATIBILITY_NS = 'http://schemas.openxmlformats.org/markup-compatibility/2006';

// One w:t element: where it sits in the member and the text it carries.
export interface TextRun {
  // Offsets of the whole element, from "<" to the end of its closing tag.
  start: number;
  end: number;
  // The qualified name and the attributes as written, for writing it back.
  name: string;
  attributes: string;
  text: string;
}

// Where a paragraph sits in alternative content: Word shows the choice, other readers the
// fallback, which repeats the choice's text.
export interface AlternateBranch {
  group: number;
  fallback: boolean;
  // Its place among the paragraphs of its branch.
  index: number;
}

export interface WordParagraph {
  start: number;
  end: number;
  alternate: AlternateBranch | null;
  // Its own runs in order; the runs of paragraphs nested inside belong to those.
  runs: TextRun[];
  text: string;
}

const NAMED: Readonly<Record<string, string>> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

export function decodeXmlText(raw: string): string {
  return raw.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);/g, (whole, body: string) => {
    if (body[0] !== '#') return NAMED[body] ?? whole;
    const code = body[1] === 'x' ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
    return code <= 0x10ffff ? String.fromCodePoint(code) : whole;
  });
}

export const escapeXmlText = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// The prefix bound to a namespace on the root element, else the usual one.
function prefixOf(xml: string, namespace: string, usual: string): string {
  const declared = new RegExp(`xmlns:([A-Za-z_][\\w.-]*)\\s*=\\s*["']${namespace.replace(/[./]/g, '\\$&')}["']`).exec(xml);
  return declared?.[1] ?? usual;
}

interface Tag {
  start: number;
  end: number;
  name: string;
  attributes: string;
  closing: boolean;
  empty: boolean;
}

// The next markup at or after `from`; comments, CDATA, declarations and processing
// instructions are stepped over whole.
function nextTag(xml: string, from: number): Tag | null {
  let at = xml.indexOf('<', from);
  while (at >= 0) {
    const skip = skipped(xml, at);
    if (skip === null) return readTag(xml, at);
    at = xml.indexOf('<', skip);
  }
  return null;
}

const SKIPPED_MARKUP: ReadonlyArray<readonly [string, string]> = [['<!--', '-->'], ['<![CDATA[', ']]>'], ['<?', '?>'], ['<!', '>']];

function skipped(xml: string, at: number): number | null {
  const next = xml[at + 1];
  if (next !== '!' && next !== '?') return null;
  for (const [open, close] of SKIPPED_MARKUP) {
    if (!xml.startsWith(open, at)) continue;
    const end = xml.indexOf(close, at + open.length);
    if (end < 0) throw new Error('invalid DOCX XML');
    return end + close.length;
  }
  return null;
}

function readTag(xml: string, at: number): Tag {
  let quote = '';
  let i = at + 1;
  for (; i < xml.length; i++) {
    const c = xml[i];
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === '>') break;
  }
  if (i >= xml.length) throw new Error('invalid DOCX XML');
  const closing = xml[at + 1] === '/';
  const empty = !closing && xml[i - 1] === '/';
  const inner = xml.slice(at + (closing ? 2 : 1), empty ? i - 1 : i);
  const name = /^[^\s/>]+/.exec(inner)?.[0] ?? '';
  return { start: at, end: i + 1, name, attributes: inner.slice(name.length), closing, empty };
}

// Every w:p of the member in the order of their start tags.
export function wordParagraphs(xml: string): WordParagraph[] {
  const prefix = prefixOf(xml, WORD_NS, 'w');
  const paragraphName = `${prefix}:p`;
  const textName = `${prefix}:t`;
  const branches = new AlternateBranches(prefixOf(xml, COMPATIBILITY_NS, 'mc'));
  const done: WordParagraph[] = [];
  const open: WordParagraph[] = [];
  for (let tag = nextTag(xml, 0); tag; tag = nextTag(xml, tag.end)) {
    if (tag.name === paragraphName) {
      if (!tag.closing) {
        const paragraph = { start: tag.start, end: tag.end, alternate: branches.place(), runs: [], text: '' };
        done.push(paragraph);
        if (!tag.empty) open.push(paragraph);
      } else {
        const paragraph = open.pop();
        if (paragraph) paragraph.end = tag.end;
      }
    } else if (tag.name === textName && !tag.closing) {
      const run = readRun(xml, tag);
      open.at(-1)?.runs.push(run);
      tag = { ...tag, end: run.end };
    } else {
      branches.step(tag);
    }
  }
  if (open.length > 0) throw new Error('invalid DOCX XML');
  for (const paragraph of done) paragraph.text = paragraph.runs.map((run) => run.text).join('');
  return done;
}

// The innermost choice or fallback the tokenizer is in, with the paragraphs counted so far.
class AlternateBranches {
  private groups = 0;
  private readonly stack: Array<{ group: number; fallback: boolean | null; count: number }> = [];

  constructor(private readonly prefix: string) {}

  step(tag: Tag): void {
    const name = tag.name.startsWith(`${this.prefix}:`) ? tag.name.slice(this.prefix.length + 1) : '';
    if (tag.empty || !['AlternateContent', 'Choice', 'Fallback'].includes(name)) return;
    const top = this.stack.at(-1);
    if (name === 'AlternateContent') {
      if (tag.closing) this.stack.pop();
      else this.stack.push({ group: this.groups++, fallback: null, count: 0 });
    } else if (top) {
      top.fallback = tag.closing ? null : name === 'Fallback';
      top.count = 0;
    }
  }

  place(): AlternateBranch | null {
    const top = this.stack.at(-1);
    if (!top || top.fallback === null) return null;
    return { group: top.group, fallback: top.fallback, index: top.count++ };
  }
}

function readRun(xml: string, tag: Tag): TextRun {
  const base = { start: tag.start, name: tag.name, attributes: tag.attributes.replace(/\s+$/, '') };
  if (tag.empty) return { ...base, end: tag.end, text: '' };
  const close = xml.indexOf(`</${tag.name}`, tag.end);
  const closeEnd = close < 0 ? -1 : xml.indexOf('>', close);
  if (closeEnd < 0) throw new Error('invalid DOCX XML');
  return { ...base, end: closeEnd + 1, text: decodeXmlText(xml.slice(tag.end, close)) };
}

export function writeRun(run: TextRun, text: string): string {
  const needsPreserve = /^\s|\s$/.test(text) && !/\sxml:space\s*=/.test(run.attributes);
  return `<${run.name}${run.attributes}${needsPreserve ? ' xml:space="preserve"' : ''}>${escapeXmlText(text)}</${run.name}>`;
}
