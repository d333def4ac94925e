// Finds the largest baseline, extended or progressive JPEG embedded in a camera RAW file.

export interface JpegCandidate {
  start: number;
  end: number;
  frame: number;
  width: number;
  height: number;
}

const SUITABLE_FRAMES = new Set([0xc0, 0xc1, 0xc2]);
// Crafted data full of false JPEG starts would otherwise make the scan quadratic.
const WORK_FACTOR = 8;

const isRestart = (marker: number) => marker >= 0xd0 && marker <= 0xd7;
const isFrame = (marker: number) => marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;

interface Budget {
  left: number;
}

// Walks one JPEG from its start marker; null when it is not a whole JPEG or the budget runs out.
function walkJpeg(bytes: Uint8Array, start: number, budget: Budget): JpegCandidate | null {
  let frame = 0;
  let width = 0;
  let height = 0;
  let at = start + 2;
  const spend = (from: number, to: number) => {
    budget.left -= to - from;
    return budget.left >= 0;
  };
  for (;;) {
    const from = at;
    at = bytes.indexOf(0xff, at);
    if (at < 0) return null;
    while (at < bytes.length && bytes[at]! === 0xff) at++;
    if (!spend(from, at) || at >= bytes.length) return null;
    const marker = bytes[at++]!;
    if (marker === 0xd9) return { start, end: at, frame, width, height };
    if (marker === 0x01 || isRestart(marker)) continue;
    if (at + 2 > bytes.length) return null;
    const length = (bytes[at]! << 8) | bytes[at + 1]!;
    if (length < 2) return null;
    if (isFrame(marker) && at + 7 <= bytes.length) {
      frame = marker;
      height = (bytes[at + 3]! << 8) | bytes[at + 4]!;
      width = (bytes[at + 5]! << 8) | bytes[at + 6]!;
    }
    at += length;
    if (!spend(at - length, at) || at > bytes.length) return null;
    if (marker === 0xda) {
      const scan = at;
      while (at + 1 < bytes.length && !(bytes[at]! === 0xff && !isStuffing(bytes[at + 1]!))) at++;
      if (!spend(scan, at) || at + 1 >= bytes.length) return null;
    }
  }
}

const isStuffing = (next: number) => next === 0x00 || next === 0xff || isRestart(next);

export function findEmbeddedJpeg(bytes: Uint8Array): JpegCandidate | null {
  const budget: Budget = { left: WORK_FACTOR * bytes.length };
  let best: JpegCandidate | null = null;
  let at = 0;
  while (budget.left > 0) {
    const mark = bytes.indexOf(0xff, at);
    if (mark < 0 || mark + 2 >= bytes.length) break;
    budget.left -= mark - at + 1;
    at = mark;
    if (bytes[at + 1]! !== 0xd8 || bytes[at + 2]! !== 0xff) {
      at++;
      continue;
    }
    const found = walkJpeg(bytes, at, budget);
    if (found && SUITABLE_FRAMES.has(found.frame)) {
      if (!best || found.end - found.start > best.end - best.start) best = found;
      at = found.end;
    } else {
      // A lossless picture may still carry a usable thumbnail inside.
      at++;
    }
  }
  return best;
}
