// A small streaming XML reader for the workbook's parts. It runs in a worker (which has no
// DOMParser), keeps no tree of its own and never expands a document type's entities: a part
// that declares one is refused, as is anything that is not well formed.

export const INVALID_XML = 'invalid workbook XML';

export type XmlAttributes = Record<string, string>;

export interface XmlHandler {
  open(name: string, attributes: XmlAttributes, empty: boolean): void;
  close(name: string): void;
  text(value: string): void;
}

// Deeper nesting than any workbook part uses is taken as hostile.
const MAX_DEPTH = 4096;

const PREDEFINED: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };

class XmlRefusal extends Error {}

const invalid = (): never => {
  throw new XmlRefusal(INVALID_XML);
};

export function decodeEntities(raw: string): string {
  if (!raw.includes('&')) return raw;
  return raw.replace(/&([^;&]*);?/g, (whole, name: string) => {
    if (!whole.endsWith(';')) return invalid();
    if (name.startsWith('#x')) return codePoint(parseInt(name.slice(2), 16));
    if (name.startsWith('#')) return codePoint(parseInt(name.slice(1), 10));
    return PREDEFINED[name] ?? invalid();
  });
}

function codePoint(value: number): string {
  if (!Number.isInteger(value) || value < 0 || value > 0x10ffff) return invalid();
  return String.fromCodePoint(value);
}

// Local names: "x:c" and "c" are the same element, and an unprefixed attribute wins over a
// prefixed one of the same local name ("r:id" is read as "id" where no plain "id" exists).
const localName = (name: string) => name.slice(name.indexOf(':') + 1);

const ATTRIBUTE = /([^\s=]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;

function parseAttributes(source: string): XmlAttributes {
  const attributes: XmlAttributes = {};
  // Local names that so far came from a prefixed attribute.
  let prefixed: Set<string> | null = null;
  ATTRIBUTE.lastIndex = 0;
  let consumed = 0;
  for (let match = ATTRIBUTE.exec(source); match; match = ATTRIBUTE.exec(source)) {
    if (source.slice(consumed, match.index).trim() !== '') invalid();
    consumed = match.index + match[0].length;
    const qualified = match[1]!;
    if (qualified.startsWith('xmlns')) continue;
    const name = localName(qualified);
    const isPrefixed = qualified !== name;
    if (isPrefixed && name in attributes && !prefixed?.has(name)) continue;
    attributes[name] = decodeEntities(match[2] ?? match[3] ?? '');
    if (isPrefixed) (prefixed ??= new Set()).add(name);
    else prefixed?.delete(name);
  }
  if (source.slice(consumed).trim() !== '') invalid();
  return attributes;
}

export class XmlScanner {
  private pending = '';
  private readonly stack: string[] = [];
  private sawRoot = false;

  constructor(
    private readonly handler: XmlHandler,
    // The longest stretch of text or markup held while waiting for its end.
    private readonly maxPending = Infinity,
  ) {}

  feed(chunk: string): void {
    this.pending += chunk;
    this.pending = this.pending.slice(this.consume(false));
    if (this.pending.length > this.maxPending) invalid();
  }

  end(): void {
    const rest = this.pending.slice(this.consume(true));
    if (rest.trim() !== '' || this.stack.length > 0 || !this.sawRoot) invalid();
  }

  // Handles every complete token of `pending`; answers where the unfinished rest begins.
  private consume(final: boolean): number {
    const source = this.pending;
    let at = 0;
    while (at < source.length) {
      const lt = source.indexOf('<', at);
      if (lt < 0) {
        if (!final && this.stack.length > 0) return at;
        this.emitText(source.slice(at));
        return source.length;
      }
      if (lt > at) this.emitText(source.slice(at, lt));
      at = lt;
      const next = this.markup(source, at);
      if (next < 0) {
        if (final) invalid();
        return at;
      }
      at = next;
    }
    return at;
  }

  // Answers the position after the markup starting at `at`, or -1 when it is not complete yet.
  private markup(source: string, at: number): number {
    if (source.startsWith('<!--', at)) return endAfter(source, '-->', at + 4);
    if (source.startsWith('<![CDATA[', at)) {
      const end = source.indexOf(']]>', at + 9);
      if (end < 0) return -1;
      if (this.stack.length === 0) invalid();
      this.handler.text(source.slice(at + 9, end));
      return end + 3;
    }
    if (source.startsWith('<!', at)) {
      // A document type may declare entities; none is ever expanded here.
      if (source.length - at < 9) return -1;
      return invalid();
    }
    if (source.startsWith('<?', at)) return endAfter(source, '?>', at + 2);
    const end = tagEnd(source, at + 1);
    if (end < 0) return -1;
    const body = source.slice(at + 1, end);
    if (body.startsWith('/')) this.closeTag(body.slice(1).trim());
    else this.openTag(body);
    return end + 1;
  }

  private openTag(body: string): void {
    const empty = body.endsWith('/');
    const inner = empty ? body.slice(0, -1) : body;
    const space = inner.search(/\s/);
    const qualified = space < 0 ? inner : inner.slice(0, space);
    if (qualified === '' || (this.stack.length === 0 && this.sawRoot)) invalid();
    this.sawRoot = true;
    const name = localName(qualified);
    const attributes = space < 0 ? {} : parseAttributes(inner.slice(space));
    if (!empty) {
      if (this.stack.length >= MAX_DEPTH) invalid();
      this.stack.push(qualified);
    }
    this.handler.open(name, attributes, empty);
    if (empty) this.handler.close(name);
  }

  private closeTag(qualified: string): void {
    if (this.stack.pop() !== qualified) invalid();
    this.handler.close(localName(qualified));
  }

  private emitText(raw: string): void {
    if (this.stack.length === 0) {
      if (raw.trim() !== '') invalid();
      return;
    }
    this.handler.text(decodeEntities(raw));
  }
}

function endAfter(source: string, marker: string, from: number): number {
  const end = source.indexOf(marker, from);
  return end < 0 ? -1 : end + marker.length;
}

// The ">" that ends a tag, skipping any inside quoted attribute values.
function tagEnd(source: string, from: number): number {
  const end = source.indexOf('>', from);
  if (end < 0) return -1;
  // The common case: no quote before the first ">".
  const body = source.slice(from, end);
  if (!body.includes('"') && !body.includes("'")) return end;
  let quote = '';
  for (let at = from; at < source.length; at++) {
    const char = source[at];
    if (quote) {
      if (char === quote) quote = '';
    } else if (char === '"' || char === "'") quote = char;
    else if (char === '>') return at;
  }
  return -1;
}

// Runs a scan; anything the scanner or a handler trips over in a malformed part becomes the one
// parse failure text, while a handler's own refusals (limits) keep theirs.
export function scanXml(run: () => void): void {
  try {
    run();
  } catch (error) {
    if (error instanceof XmlRefusal || error instanceof RangeError) throw new Error(INVALID_XML);
    throw error;
  }
}
