import { growableBytes } from './growable_array';

const LF = 0x0a;

// Splits arriving pieces at their last line feed and carries the unfinished line over,
// so that text parsers only ever see whole lines.
export class LineCarry {
  private readonly carry = growableBytes(256);

  constructor(private readonly lines: (bytes: Uint8Array, start: number, end: number) => void) {}

  push(piece: Uint8Array): void {
    const lastLf = piece.lastIndexOf(LF);
    if (lastLf < 0) {
      this.carry.append(piece);
      return;
    }
    if (this.carry.length > 0) {
      this.carry.append(piece.subarray(0, lastLf + 1));
      this.lines(this.carry.view(), 0, this.carry.length);
      this.carry.clear();
    } else {
      this.lines(piece, 0, lastLf + 1);
    }
    this.carry.append(piece.subarray(lastLf + 1));
  }

  // The last line, which has no line feed.
  finish(): void {
    if (this.carry.length > 0) this.lines(this.carry.view(), 0, this.carry.length);
    this.carry.clear();
  }
}
