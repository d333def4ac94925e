// Matching a find query against a page's text: lower case by the locale's rules, ideographic
// spaces read as spaces, no further normalisation (a stored ligature is not its plain letters).

export const MAX_FIND_MATCHES = 2000;

// The folded text and, for each of its code units, where the original character it came from
// starts and ends.
export interface FoldedText {
  text: string;
  starts: number[];
  ends: number[];
}

function foldChar(char: string): string {
  return char.toLocaleLowerCase().replace(/\u3000/g, ' ');
}

export function foldQuery(query: string): string {
  return foldChar(query.replace(/\u3000/g, ' ').trim());
}

export function foldText(text: string): FoldedText {
  const whole = foldChar(text);
  if (whole.length === text.length) {
    const starts = Array.from({ length: text.length }, (_, index) => index);
    return { text: whole, starts, ends: starts.map((index) => index + 1) };
  }
  // A letter whose lower case is longer or shorter: map character by character.
  let folded = '';
  const starts: number[] = [];
  const ends: number[] = [];
  let index = 0;
  for (const char of text) {
    const lower = foldChar(char);
    folded += lower;
    for (let unit = 0; unit < lower.length; unit++) {
      starts.push(index);
      ends.push(index + char.length);
    }
    index += char.length;
  }
  return { text: folded, starts, ends };
}

// Start and end (exclusive) offsets in the original text of every non-overlapping
// occurrence, scanning forward, at most `limit` of them.
export function findOccurrences(text: string, query: string, limit = MAX_FIND_MATCHES): Array<[number, number]> {
  const needle = foldQuery(query);
  if (!needle || limit <= 0) return [];
  const folded = foldText(text);
  const found: Array<[number, number]> = [];
  let from = 0;
  while (found.length < limit) {
    const at = folded.text.indexOf(needle, from);
    if (at < 0) break;
    found.push([folded.starts[at]!, folded.ends[at + needle.length - 1]!]);
    from = at + needle.length;
  }
  return found;
}
