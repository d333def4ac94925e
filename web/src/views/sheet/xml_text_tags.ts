// Tags found in XML text by offset, for rewriting a part in place without a DOM: a 200 MB sheet
// is walked once, and everything between the tags touched is copied as it stands.

export interface TextTag {
  start: number;
  // Just past the '>'.
  end: number;
  closing: boolean;
  selfClosing: boolean;
  // With its prefix, if any.
  name: string;
  attributes: string;
}

// Attribute values may hold '>', so quoted runs are taken whole.
const TAG = /<(\/?)([A-Za-z_][\w.:-]*)((?:[^>"'/]|"[^"]*"|'[^']*'|\/(?!>))*)(\/?)>/y;

// The next tag at or after `from`; comments, CDATA, declarations and processing instructions
// are stepped over. Null when none is left.
export function nextTag(text: string, from: number): TextTag | null {
  let at = text.indexOf('<', from);
  while (at !== -1) {
    const skip = skipSpecial(text, at);
    if (skip === at) {
      TAG.lastIndex = at;
      const match = TAG.exec(text);
      if (!match) throw new Error(`malformed XML at offset ${at}`);
      return { start: at, end: TAG.lastIndex, closing: match[1] === '/', selfClosing: match[4] === '/', name: match[2]!, attributes: match[3]! };
    }
    if (skip === -1) throw new Error(`unterminated XML construct at offset ${at}`);
    at = text.indexOf('<', skip);
  }
  return null;
}

const SPECIALS: Array<[string, string]> = [
  ['<!--', '-->'],
  ['<![CDATA[', ']]>'],
  ['<?', '?>'],
  ['<!', '>'],
];

// Past the end of a special construct starting at `at`; `at` itself when there is none; -1 when unterminated.
function skipSpecial(text: string, at: number): number {
  for (const [open, close] of SPECIALS) {
    if (text.startsWith(open, at)) {
      const end = text.indexOf(close, at + open.length);
      return end === -1 ? -1 : end + close.length;
    }
  }
  return at;
}

export const localName = (name: string) => name.slice(name.indexOf(':') + 1);
export const prefixOf = (name: string) => name.slice(0, name.indexOf(':') + 1);

const ATTRIBUTE = /([A-Za-z_][\w.:-]*)\s*=\s*("([^"]*)"|'([^']*)')/g;

// Attribute values by name as written (entities left encoded).
export function attributesOf(text: string): Map<string, string> {
  const found = new Map<string, string>();
  for (const match of text.matchAll(ATTRIBUTE)) found.set(match[1]!, match[3] ?? match[4] ?? '');
  return found;
}

export const escapeXmlText = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
export const escapeXmlAttribute = (text: string) => escapeXmlText(text).replace(/"/g, '&quot;');

// The element's end, just past its closing tag, for elements that never hold one of their own
// name (row, c, sheetData): a plain search, so rows without edits cost no tag scanning.
export function elementEnd(text: string, open: TextTag): number {
  if (open.selfClosing) return open.end;
  const close = text.indexOf(`</${open.name}>`, open.end);
  if (close === -1) throw new Error(`<${open.name}> is not closed`);
  return close + open.name.length + 3;
}
