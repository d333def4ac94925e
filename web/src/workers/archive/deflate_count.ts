// Counts what a gzip file or a raw deflate stream inflates to by decoding its Huffman symbols
// without writing any output. Its cost follows the packed size, not the unpacked one: a bomb of a few megabytes that would
// take many seconds to inflate is measured in a fraction of a second.

class DeflateDataError extends Error {}

const LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258];
const LENGTH_EXTRA = [0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0];
const DISTANCE_EXTRA = [0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13];
const CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15];
const FAST_BITS = 10;

class BitReader {
  private bit = 0;
  private bitCount = 0;

  constructor(private readonly bytes: Uint8Array, private at: number) {}

  bits(count: number): number {
    while (this.bitCount < count) {
      if (this.at >= this.bytes.length) throw new DeflateDataError('the data ends inside a block');
      this.bit |= this.bytes[this.at++]! << this.bitCount;
      this.bitCount += 8;
    }
    const value = this.bit & ((1 << count) - 1);
    this.bit >>>= count;
    this.bitCount -= count;
    return value;
  }

  // Peeks up to `count` bits, padding with zeros past the end.
  peek(count: number): number {
    while (this.bitCount < count && this.at < this.bytes.length) {
      this.bit |= this.bytes[this.at++]! << this.bitCount;
      this.bitCount += 8;
    }
    return this.bit & ((1 << count) - 1);
  }

  skip(count: number): void {
    if (count > this.bitCount) throw new DeflateDataError('the data ends inside a block');
    this.bit >>>= count;
    this.bitCount -= count;
  }

  // Steps over a stored block's bytes; returns their count.
  skipStored(): number {
    const at = this.align();
    if (at + 4 > this.bytes.length) throw new DeflateDataError('the data ends inside a block');
    const length = this.bytes[at]! | (this.bytes[at + 1]! << 8);
    const check = this.bytes[at + 2]! | (this.bytes[at + 3]! << 8);
    if ((length ^ 0xffff) !== check) throw new DeflateDataError('a stored block with a broken length');
    this.at = at + 4 + length;
    if (this.at > this.bytes.length) throw new DeflateDataError('the data ends inside a block');
    return length;
  }

  // Drops the rest of the current byte; returns the position of the next whole byte.
  align(): number {
    const whole = this.bitCount >> 3;
    this.bit = 0;
    this.bitCount = 0;
    this.at -= whole;
    return this.at;
  }
}

// A canonical Huffman code: a table of the first FAST_BITS bits (symbol << 4 | length) and a
// bit-by-bit walk for the longer codes.
class Huffman {
  private readonly fast = new Int32Array(1 << FAST_BITS).fill(-1);
  private readonly counts = new Uint16Array(16);
  private readonly symbols: Uint16Array;

  constructor(lengths: ArrayLike<number>) {
    for (let i = 0; i < lengths.length; i++) this.counts[lengths[i]!]!++;
    this.counts[0] = 0;
    const offsets = new Uint16Array(16);
    for (let length = 1; length < 16; length++) offsets[length] = offsets[length - 1]! + this.counts[length - 1]!;
    this.symbols = new Uint16Array(lengths.length);
    for (let symbol = 0; symbol < lengths.length; symbol++) {
      const length = lengths[symbol]!;
      if (length) this.symbols[offsets[length]!++] = symbol;
    }
    let code = 0;
    let index = 0;
    for (let length = 1; length <= FAST_BITS; length++) {
      for (let n = 0; n < this.counts[length]!; n++, code++, index++) {
        const reversed = reverseBits(code, length);
        for (let fill = reversed; fill < 1 << FAST_BITS; fill += 1 << length) this.fast[fill] = (this.symbols[index]! << 4) | length;
      }
      code <<= 1;
    }
  }

  decode(reader: BitReader): number {
    const entry = this.fast[reader.peek(FAST_BITS)]!;
    if (entry >= 0) {
      reader.skip(entry & 15);
      return entry >> 4;
    }
    let code = 0;
    let first = 0;
    let index = 0;
    for (let length = 1; length < 16; length++) {
      code |= reader.bits(1);
      const count = this.counts[length]!;
      if (code - first < count) return this.symbols[index + code - first]!;
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    throw new DeflateDataError('a code that the table does not hold');
  }
}

function reverseBits(code: number, length: number): number {
  let reversed = 0;
  for (let i = 0; i < length; i++) reversed |= ((code >> i) & 1) << (length - 1 - i);
  return reversed;
}

const fixedLengths = new Uint8Array(288).fill(8, 0, 144).fill(9, 144, 256).fill(7, 256, 280).fill(8, 280, 288);
let fixedCodes: { literals: Huffman; distances: Huffman } | null = null;
const fixed = () => (fixedCodes ??= { literals: new Huffman(fixedLengths), distances: new Huffman(new Uint8Array(30).fill(5)) });

function dynamicCodes(reader: BitReader): { literals: Huffman; distances: Huffman } {
  const literalCount = reader.bits(5) + 257;
  const distanceCount = reader.bits(5) + 1;
  const codeLengthCount = reader.bits(4) + 4;
  const codeLengths = new Uint8Array(19);
  for (let i = 0; i < codeLengthCount; i++) codeLengths[CODE_LENGTH_ORDER[i]!] = reader.bits(3);
  const lengthCode = new Huffman(codeLengths);
  const lengths = new Uint8Array(literalCount + distanceCount);
  for (let i = 0; i < lengths.length; ) {
    const symbol = lengthCode.decode(reader);
    if (symbol < 16) {
      lengths[i++] = symbol;
      continue;
    }
    if (symbol === 16 && i === 0) throw new DeflateDataError('a repeat with nothing before it');
    const [value, repeat] = symbol === 16 ? [lengths[i - 1]!, 3 + reader.bits(2)] : symbol === 17 ? [0, 3 + reader.bits(3)] : [0, 11 + reader.bits(7)];
    if (i + repeat > lengths.length) throw new DeflateDataError('code lengths overrun their table');
    lengths.fill(value, i, i + repeat);
    i += repeat;
  }
  return { literals: new Huffman(lengths.subarray(0, literalCount)), distances: new Huffman(lengths.subarray(literalCount)) };
}

// Walks one deflate stream from `reader`, adding its output length to `total` until it passes
// `limit`. Returns the new total (more than `limit` means it stopped early).
function countDeflate(reader: BitReader, total: number, limit: number): number {
  for (;;) {
    const last = reader.bits(1);
    const type = reader.bits(2);
    if (type === 0) {
      total += reader.skipStored();
    } else if (type === 3) {
      throw new DeflateDataError('a block of an unknown type');
    } else {
      const { literals, distances } = type === 1 ? fixed() : dynamicCodes(reader);
      for (;;) {
        const symbol = literals.decode(reader);
        if (symbol < 256) {
          total++;
          continue;
        }
        if (symbol === 256) break;
        const index = symbol - 257;
        if (index >= LENGTH_BASE.length) throw new DeflateDataError('a length code out of range');
        total += LENGTH_BASE[index]! + reader.bits(LENGTH_EXTRA[index]!);
        const distance = distances.decode(reader);
        if (distance >= DISTANCE_EXTRA.length) throw new DeflateDataError('a distance code out of range');
        reader.bits(DISTANCE_EXTRA[distance]!);
        if (total > limit) return total;
      }
    }
    if (total > limit || last) return total;
  }
}

// The byte after a gzip member's header.
function afterGzipHeader(bytes: Uint8Array, at: number): number {
  if (bytes[at] !== 0x1f || bytes[at + 1] !== 0x8b || bytes[at + 2] !== 8) throw new DeflateDataError('not a gzip member');
  const flags = bytes[at + 3]!;
  let cursor = at + 10;
  if (flags & 4) cursor += 2 + (bytes[cursor]! | (bytes[cursor + 1]! << 8));
  for (const flag of [8, 16]) {
    if (!(flags & flag)) continue;
    while (cursor < bytes.length && bytes[cursor] !== 0) cursor++;
    cursor++;
  }
  if (flags & 2) cursor += 2;
  if (cursor > bytes.length) throw new DeflateDataError('the header ends early');
  return cursor;
}

// Null for data that is not well formed: the inflater then reports the fault itself.
function countedOrNull(count: () => number): number | null {
  try {
    return count();
  } catch (error) {
    if (error instanceof DeflateDataError) return null;
    throw error;
  }
}

// What the gzip members in `bytes` inflate to in all, stopping as soon as that passes `limit`.
export function gzipInflatedSize(bytes: Uint8Array, limit: number): number | null {
  return countedOrNull(() => {
    let total = 0;
    let at = 0;
    while (at + 18 <= bytes.length && bytes[at] === 0x1f && bytes[at + 1] === 0x8b) {
      const reader = new BitReader(bytes, afterGzipHeader(bytes, at));
      total = countDeflate(reader, total, limit);
      if (total > limit) return total;
      at = reader.align() + 8;
    }
    return total;
  });
}

// What one raw deflate stream (a ZIP member's data) inflates to, stopping once that passes `limit`.
export function deflateInflatedSize(bytes: Uint8Array, limit: number): number | null {
  return countedOrNull(() => countDeflate(new BitReader(bytes, 0), 0, limit));
}
