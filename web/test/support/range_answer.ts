// How a test server answers requests for a file, so that the readers meet servers that
// ignore ranges, cut pieces short or fail.
export type RangeBehaviour =
  | 'ranges' // 206 with exactly the requested bytes
  | 'whole' // 200 with the whole file, ranges ignored
  | 'whole-later' // 206 for the first request, 200 with the whole file after it
  | 'short' // 206 with one byte less than requested
  | 'error'; // 500

export type PlannedAnswer =
  | { status: 200 }
  | { status: 500 | 416 }
  // Bytes start .. end - 1 of the file; `last` is what the Content-Range names.
  | { status: 206; start: number; end: number; last: number };

// `requestNumber` counts the requests for this file, from 0.
export function planAnswer(behaviour: RangeBehaviour, rangeHeader: string | undefined, size: number, requestNumber: number): PlannedAnswer {
  if (behaviour === 'error') return { status: 500 };
  const range = /^bytes=(\d+)-(\d*)$/.exec(rangeHeader ?? '');
  if (!range || behaviour === 'whole' || (behaviour === 'whole-later' && requestNumber > 0)) return { status: 200 };
  const start = Number(range[1]);
  const last = Math.min(range[2] ? Number(range[2]) : size - 1, size - 1);
  if (start > last) return { status: 416 };
  return { status: 206, start, end: behaviour === 'short' ? last : last + 1, last };
}

export function answerHeaders(answer: PlannedAnswer, size: number): Record<string, string> {
  switch (answer.status) {
    case 200:
      return { 'content-length': String(size), 'accept-ranges': 'bytes' };
    case 206:
      return { 'content-range': `bytes ${answer.start}-${answer.last}/${size}`, 'content-length': String(answer.end - answer.start) };
    case 416:
      return { 'content-range': `bytes */${size}` };
    case 500:
      return {};
  }
}
