// Automatic bullet numbers: their count through a text body and their written form.

const MAX_START = 32_767;

// Counts per level through one text body. A paragraph continues the count at its level; the
// first at a level starts at its startAt (else 1), and leaving a level for a shallower one
// forgets the deeper counts.
export class AutoNumberCounter {
  private readonly last = new Map<number, number>();

  next(level: number, startAt?: number): number {
    for (const deeper of [...this.last.keys()]) if (deeper > level) this.last.delete(deeper);
    const previous = this.last.get(level);
    const start = startAt !== undefined && Number.isInteger(startAt) && startAt >= 1 && startAt <= MAX_START ? startAt : 1;
    const number = previous === undefined ? start : previous + 1;
    this.last.set(level, number);
    return number;
  }
}

function alphabetic(n: number): string {
  let text = '';
  for (let rest = n; rest > 0; rest = Math.floor((rest - 1) / 26)) text = String.fromCharCode(97 + ((rest - 1) % 26)) + text;
  return text;
}

const ROMAN: Array<[number, string]> = [
  [1000, 'm'], [900, 'cm'], [500, 'd'], [400, 'cd'], [100, 'c'], [90, 'xc'],
  [50, 'l'], [40, 'xl'], [10, 'x'], [9, 'ix'], [5, 'v'], [4, 'iv'], [1, 'i'],
];

function roman(n: number): string | null {
  if (n < 1 || n > 3999) return null;
  let text = '';
  let rest = n;
  for (const [value, letters] of ROMAN) for (; rest >= value; rest -= value) text += letters;
  return text;
}

// ① is U+2460; the circled numbers run to ⑳.
const circled = (n: number) => (n >= 1 && n <= 20 ? String.fromCodePoint(0x2460 + n - 1) : String(n));

const SCHEMES: Record<string, (n: number) => string | null> = {
  alphaLc: alphabetic,
  alphaUc: (n) => alphabetic(n).toUpperCase(),
  romanLc: roman,
  romanUc: (n) => roman(n)?.toUpperCase() ?? null,
  arabic: String,
};

const ENDINGS: Record<string, (x: string) => string> = {
  ParenBoth: (x) => `(${x})`,
  ParenR: (x) => `${x})`,
  Period: (x) => `${x}.`,
};

// The bullet text of number `n` in an autonumber scheme, or null for schemes left as drawn.
export function formatAutoNumber(type: string, n: number): string | null {
  if (!Number.isInteger(n) || n < 1) return null;
  if (type === 'arabicPlain') return String(n);
  if (type === 'circleNumDbPlain') return circled(n);
  const match = /^(alphaLc|alphaUc|romanLc|romanUc|arabic)(ParenBoth|ParenR|Period)$/.exec(type);
  if (!match) return null;
  const body = SCHEMES[match[1]!]!(n);
  return body === null ? null : ENDINGS[match[2]!]!(body);
}
