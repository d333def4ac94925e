// Raw text values of a drawing (with their control codes) to plain text and back, changing as
// little of the raw value as possible.

export type CadTextKind = 'text' | 'mtext' | 'attrib' | 'dim';

export interface CadTextToken {
  raw: string;
  plain: string;
}

const SYMBOLS: Record<string, string> = { c: '∅', d: '°', p: '±' };

function multiLine(kind: CadTextKind): boolean {
  return kind === 'mtext' || kind === 'dim';
}

/** The %% code at `at`, shared by both rule sets; null when there is none. */
function percentToken(raw: string, at: number, singleLine: boolean): CadTextToken | null {
  if (!raw.startsWith('%%', at) || at + 2 >= raw.length) return null;
  const next = raw.charAt(at + 2);
  const symbol = SYMBOLS[next.toLowerCase()];
  if (symbol) return { raw: raw.slice(at, at + 3), plain: symbol };
  if (/^13[0-3]$/.test(raw.slice(at + 2, at + 5))) return { raw: raw.slice(at, at + 5), plain: 'Φ' };
  if (!singleLine) return null;
  if (next === '%') return { raw: '%%%', plain: '%' };
  if ('uokUOK'.includes(next)) return { raw: raw.slice(at, at + 3), plain: '' };
  const digits = raw.slice(at + 2, at + 5);
  if (/^\d{3}$/.test(digits)) return { raw: raw.slice(at, at + 5), plain: String.fromCodePoint(Number(digits)) };
  return null;
}

function untilSemicolon(raw: string, at: number): number {
  const end = raw.indexOf(';', at);
  return end < 0 ? raw.length : end + 1;
}

function stackedPlain(content: string): string {
  return content.replace(/[\^#]/, '/').replace(/\\(.)/gsu, '$1');
}

function backslashToken(raw: string, at: number): CadTextToken | null {
  const next = raw.charAt(at + 1);
  if (next === '') return null;
  if ('\\{}'.includes(next)) return { raw: raw.slice(at, at + 2), plain: next };
  if (next === 'P' || next === 'X') return { raw: raw.slice(at, at + 2), plain: '\n' };
  if (next === '~') return { raw: raw.slice(at, at + 2), plain: ' ' };
  const unicode = /^\\U\+([0-9A-Fa-f]{4})/.exec(raw.slice(at, at + 7));
  if (unicode) return { raw: unicode[0], plain: String.fromCharCode(parseInt(unicode[1]!, 16)) };
  if (next === 'S') {
    const end = untilSemicolon(raw, at);
    const content = raw.slice(at + 2, raw[end - 1] === ';' ? end - 1 : end);
    return { raw: raw.slice(at, end), plain: stackedPlain(content) };
  }
  if ('LlOoKkNn'.includes(next)) return { raw: raw.slice(at, at + 2), plain: '' };
  if ('ACFfHQTWp'.includes(next)) return { raw: raw.slice(at, untilSemicolon(raw, at)), plain: '' };
  return null;
}

function codePointAt(raw: string, at: number): CadTextToken {
  const ch = String.fromCodePoint(raw.codePointAt(at)!);
  return { raw: ch, plain: ch };
}

export function tokenizeCadText(raw: string, kind: CadTextKind): CadTextToken[] {
  const tokens: CadTextToken[] = [];
  const single = !multiLine(kind);
  for (let at = 0; at < raw.length; ) {
    let token: CadTextToken | null;
    if (single) token = percentToken(raw, at, true);
    else if (raw[at] === '{' || raw[at] === '}') token = { raw: raw.charAt(at), plain: '' };
    else token = raw[at] === '\\' ? backslashToken(raw, at) : percentToken(raw, at, false);
    token ??= codePointAt(raw, at);
    tokens.push(token);
    at += token.raw.length;
  }
  return tokens;
}

export function cadPlainText(raw: string, kind: CadTextKind): string {
  return tokenizeCadText(raw, kind)
    .map((t) => t.plain)
    .join('');
}

/** Plain text in stored form: escapes for multi-line kinds, blanks for line breaks otherwise. */
export function escapeCadPlain(plain: string, kind: CadTextKind): string {
  if (!multiLine(kind)) return plain.replace(/\r?\n|\r/g, ' ');
  return plain
    .replace(/[\\{}]/g, (c) => '\\' + c)
    .replace(/\r?\n|\r/g, '\\P');
}

/**
 * The raw value that shows `plain`, keeping every token outside the changed span:
 * the longest common prefix and suffix (by code points) stay as they were stored.
 */
export function reencodeCadText(raw: string, kind: CadTextKind, plain: string): string {
  const tokens = tokenizeCadText(raw, kind);
  const rawOf = (from: number, to: number) =>
    tokens
      .slice(from, to)
      .map((t) => t.raw)
      .join('');
  const plainOf = (token: number) => [...(tokens[token]?.plain ?? '')];
  const escape = (chars: string[]) => escapeCadPlain(chars.join(''), kind);
  // every old plain character with its token and its place inside the token's plain text
  const oldChars: { ch: string; token: number; offset: number }[] = [];
  tokens.forEach((t, token) => [...t.plain].forEach((ch, offset) => oldChars.push({ ch, token, offset })));
  const newChars = [...plain];

  let prefix = 0;
  while (prefix < oldChars.length && prefix < newChars.length && oldChars[prefix]!.ch === newChars[prefix]) prefix++;
  let suffix = 0;
  const room = Math.min(oldChars.length, newChars.length) - prefix;
  while (suffix < room && oldChars[oldChars.length - 1 - suffix]!.ch === newChars[newChars.length - 1 - suffix]) suffix++;
  const removedEnd = oldChars.length - suffix;
  const middle = escape(newChars.slice(prefix, newChars.length - suffix));
  if (prefix === removedEnd && middle === '') return raw;

  const first = oldChars[prefix];
  if (!first) {
    // appended: after the token of the last plain character, so closing codes stay after it
    const after = oldChars.length ? oldChars[oldChars.length - 1]!.token + 1 : tokens.length;
    return rawOf(0, after) + middle + rawOf(after, tokens.length);
  }
  if (removedEnd > prefix) {
    const last = oldChars[removedEnd - 1]!;
    return (
      rawOf(0, first.token) +
      escape(plainOf(first.token).slice(0, first.offset)) +
      middle +
      escape(plainOf(last.token).slice(last.offset + 1)) +
      rawOf(last.token + 1, tokens.length)
    );
  }
  if (first.offset === 0) return rawOf(0, first.token) + middle + rawOf(first.token, tokens.length);
  const chars = plainOf(first.token);
  return (
    rawOf(0, first.token) +
    escape(chars.slice(0, first.offset)) +
    middle +
    escape(chars.slice(first.offset)) +
    rawOf(first.token + 1, tokens.length)
  );
}
