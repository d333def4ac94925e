import { overNetwork, readFailed } from './model_failure';

export const RANGE_PIECE_BYTES = 1_024_000;
export const RANGES_IN_FLIGHT = 4;

export interface RangedReadOptions {
  onProgress?: (fraction: number) => void;
  signal?: AbortSignal;
  // Tests use small pieces to cut records and lines at every place.
  pieceBytes?: number;
}

// Reads a file of known size in ranges, several at a time, and hands the pieces on in
// file order. Fails with "model3dReadFailed" on a wrong status, a wrong length or a
// total that differs from `size`.
export async function readRanges(
  url: string,
  size: number,
  onPiece: (piece: Uint8Array) => void,
  options: RangedReadOptions = {},
): Promise<void> {
  const pieceBytes = options.pieceBytes ?? RANGE_PIECE_BYTES;
  const stop = new AbortController();
  const signal = options.signal ? AbortSignal.any([options.signal, stop.signal]) : stop.signal;
  const waiting = new Map<number, Uint8Array>();
  let handedOn = 0;

  const handOn = (piece: Uint8Array) => {
    if (handedOn + piece.length > size) throw readFailed();
    handedOn += piece.length;
    onPiece(piece);
  };
  const handOnWaiting = () => {
    for (let piece = waiting.get(handedOn); piece; piece = waiting.get(handedOn)) {
      waiting.delete(handedOn);
      handOn(piece);
    }
    options.onProgress?.(size === 0 ? 1 : Math.min(1, handedOn / size));
  };

  const request = async (start: number): Promise<Response> => {
    const last = Math.min(start + pieceBytes, size) - 1;
    return overNetwork(fetch(url, { headers: { Range: `bytes=${start}-${last}` }, signal }));
  };
  const rangeBody = async (response: Response, start: number): Promise<Uint8Array> => {
    const expected = Math.min(start + pieceBytes, size) - start;
    if (response.status !== 206) throw readFailed();
    const body = new Uint8Array(await overNetwork(response.arrayBuffer()));
    if (body.length !== expected) throw readFailed();
    return body;
  };

  try {
    if (size > 0) {
      const first = await request(0);
      if (first.status === 200) {
        handOn(new Uint8Array(await overNetwork(first.arrayBuffer())));
        handOnWaiting();
      } else {
        waiting.set(0, await rangeBody(first, 0));
        handOnWaiting();
        let next = pieceBytes;
        const loop = async () => {
          while (next < size) {
            const start = next;
            next += pieceBytes;
            waiting.set(start, await rangeBody(await request(start), start));
            handOnWaiting();
          }
        };
        await Promise.all(Array.from({ length: RANGES_IN_FLIGHT }, loop));
      }
    }
  } catch (error) {
    stop.abort();
    throw error;
  }
  handOnWaiting();
  if (handedOn !== size) throw readFailed();
}
