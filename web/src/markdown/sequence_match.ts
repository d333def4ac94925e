// Pairs items of two lists in order: common prefix and suffix, then a longest common
// subsequence when the middle is small enough, else a greedy match by key.
const MAX_TABLE_CELLS = 4_000_000;

export function matchSequences<A, B>(first: readonly A[], second: readonly B[], equal: (a: A, b: B) => boolean, keyA: (a: A) => string, keyB: (b: B) => string): Map<number, number> {
  // second index -> first index
  const pairs = new Map<number, number>();
  let head = 0;
  while (head < first.length && head < second.length && equal(first[head]!, second[head]!)) {
    pairs.set(head, head);
    head += 1;
  }
  let tailFirst = first.length;
  let tailSecond = second.length;
  while (tailFirst > head && tailSecond > head && equal(first[tailFirst - 1]!, second[tailSecond - 1]!)) {
    tailFirst -= 1;
    tailSecond -= 1;
    pairs.set(tailSecond, tailFirst);
  }
  const s = tailFirst - head;
  const l = tailSecond - head;
  if (s === 0 || l === 0) return pairs;
  if (s * l <= MAX_TABLE_CELLS) matchByTable(first, second, head, s, l, equal, pairs);
  else matchGreedily(first, second, head, tailFirst, tailSecond, keyA, keyB, pairs);
  return pairs;
}

function matchByTable<A, B>(first: readonly A[], second: readonly B[], offset: number, s: number, l: number, equal: (a: A, b: B) => boolean, pairs: Map<number, number>): void {
  // table[i * (l + 1) + j]: length of the longest common subsequence of the suffixes from i and j
  const width = l + 1;
  const table = new Uint32Array((s + 1) * width);
  for (let i = s - 1; i >= 0; i -= 1) {
    for (let j = l - 1; j >= 0; j -= 1) {
      table[i * width + j] = equal(first[offset + i]!, second[offset + j]!)
        ? table[(i + 1) * width + j + 1]! + 1
        : Math.max(table[(i + 1) * width + j]!, table[i * width + j + 1]!);
    }
  }
  let i = 0;
  let j = 0;
  while (i < s && j < l) {
    if (equal(first[offset + i]!, second[offset + j]!)) {
      pairs.set(offset + j, offset + i);
      i += 1;
      j += 1;
    } else if (table[(i + 1) * width + j]! >= table[i * width + j + 1]!) {
      i += 1;
    } else {
      j += 1;
    }
  }
}

function matchGreedily<A, B>(first: readonly A[], second: readonly B[], from: number, endFirst: number, endSecond: number, keyA: (a: A) => string, keyB: (b: B) => string, pairs: Map<number, number>): void {
  const positions = new Map<string, number[]>();
  for (let i = from; i < endFirst; i += 1) {
    const key = keyA(first[i]!);
    const list = positions.get(key);
    if (list) list.push(i);
    else positions.set(key, [i]);
  }
  let after = from - 1;
  for (let j = from; j < endSecond; j += 1) {
    const candidates = positions.get(keyB(second[j]!));
    const found = candidates?.find((i) => i > after);
    if (found === undefined) continue;
    pairs.set(j, found);
    after = found;
  }
}
