const SPACE = 0x20;
const TAB = 0x09;
const CR = 0x0d;
const LF = 0x0a;
const SLASH = 0x2f;

export const isBlank = (byte: number | undefined): boolean => byte === SPACE || byte === TAB || byte === CR;
const isDigit = (byte: number | undefined): boolean => byte !== undefined && byte >= 0x30 && byte <= 0x39;
const endsToken = (byte: number | undefined): boolean =>
  byte === undefined || isBlank(byte) || byte === LF || byte === SLASH;

const decoder = new TextDecoder();

// Reads decimal numbers out of a byte range without making strings: the shared number
// reader of the text formats. `pos` moves past what was read.
export class NumberReader {
  bytes: Uint8Array = new Uint8Array(0);
  pos = 0;
  end = 0;

  reset(bytes: Uint8Array, start: number, end: number): void {
    this.bytes = bytes;
    this.pos = start;
    this.end = end;
  }

  skipBlanks(): void {
    while (this.pos < this.end && isBlank(this.bytes[this.pos])) this.pos++;
  }

  // True when only blanks are left.
  atEnd(): boolean {
    this.skipBlanks();
    return this.pos >= this.end;
  }

  // Moves to the next blank, skipping the rest of a token such as "/2/3".
  skipToken(): void {
    while (this.pos < this.end && !isBlank(this.bytes[this.pos])) this.pos++;
  }

  // The next number, or NaN when there is none or it cannot be read.
  read(): number {
    this.skipBlanks();
    const { bytes, end } = this;
    const start = this.pos;
    let p = start;
    let negative = false;
    if (bytes[p] === 0x2d || bytes[p] === 0x2b) negative = bytes[p++] === 0x2d;
    let mantissa = 0;
    let digits = 0;
    let fractionDigits = 0;
    while (p < end && isDigit(bytes[p])) {
      mantissa = mantissa * 10 + (bytes[p++]! - 0x30);
      digits++;
    }
    if (p < end && bytes[p] === 0x2e) {
      p++;
      while (p < end && isDigit(bytes[p])) {
        mantissa = mantissa * 10 + (bytes[p++]! - 0x30);
        digits++;
        fractionDigits++;
      }
    }
    if (digits === 0) return this.readToken(start);
    let exponent = 0;
    if (p < end && (bytes[p] === 0x65 || bytes[p] === 0x45)) {
      let q = p + 1;
      let negativeExponent = false;
      if (bytes[q] === 0x2d || bytes[q] === 0x2b) negativeExponent = bytes[q++] === 0x2d;
      if (q < end && isDigit(bytes[q])) {
        while (q < end && isDigit(bytes[q])) exponent = Math.min(exponent * 10 + (bytes[q++]! - 0x30), 100_000);
        if (negativeExponent) exponent = -exponent;
        p = q;
      }
    }
    this.pos = p;
    const scale = exponent - fractionDigits;
    const value = scale >= 0 ? mantissa * 10 ** scale : mantissa / 10 ** -scale;
    return negative ? -value : value;
  }

  // Words such as "nan" or "inf" go to the general parser.
  private readToken(start: number): number {
    let p = start;
    while (p < this.end && !endsToken(this.bytes[p])) p++;
    this.pos = p;
    if (p === start) return NaN;
    return Number(decoder.decode(this.bytes.subarray(start, p)));
  }
}

// Calls `line` for each line of bytes[start, end), without its line feed.
export function forEachLine(bytes: Uint8Array, start: number, end: number, line: (from: number, to: number) => void): void {
  let from = start;
  while (from < end) {
    let to = bytes.indexOf(LF, from);
    if (to < 0 || to > end) to = end;
    line(from, to);
    from = to + 1;
  }
}
