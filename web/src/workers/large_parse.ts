import type { LargeModelResult } from './geometry_part';
import { invalidModel, ModelFailure, NetworkFailure, readFailed } from './model_failure';
import type { ModelParser } from './model_parser';
import { ObjParser } from './obj_parser';
import { PlyParser } from './ply_parser';
import { readRanges, type RangedReadOptions } from './ranged_reader';
import { StlParser } from './stl_parser';

export type LargeFormat = 'stl' | 'ply' | 'obj';

export interface LargeParseRequest {
  url: string;
  size: number;
  format: LargeFormat;
}

export type LargeParseMessage = { progress: number } | { result: LargeModelResult } | { error: string };

export function parserFor(format: LargeFormat, size: number): ModelParser {
  switch (format) {
    case 'stl':
      return new StlParser(size);
    case 'ply':
      return new PlyParser(size);
    case 'obj':
      return new ObjParser(size);
  }
}

// Streams the file through the ranged reader into the format's parser.
export async function parseLargeModel(request: LargeParseRequest, options: RangedReadOptions = {}): Promise<LargeModelResult> {
  const { url, size, format } = request;
  if (!Number.isSafeInteger(size) || size < 0) throw readFailed();
  const parser = parserFor(format, size);
  let received = 0;
  await readRanges(
    url,
    size,
    (piece) => {
      received += piece.length;
      if (received > size) throw readFailed();
      parser.push(piece);
    },
    options,
  );
  if (received !== size) throw readFailed();
  return parser.finish();
}

// Our own failures keep their key; a failed fetch keeps its text; anything else the
// parsers hit (an allocation refused, say) means the file cannot be shown.
export function largeFailureText(error: unknown): string {
  if (error instanceof ModelFailure) return error.key;
  if (error instanceof NetworkFailure) return error.message;
  return invalidModel().key;
}

// Progress as whole percentages, each at most once.
export function percentSteps(post: (fraction: number) => void): (fraction: number) => void {
  let last = -1;
  return (fraction) => {
    const percent = Math.floor(fraction * 100);
    if (percent > last) {
      last = percent;
      post(fraction);
    }
  };
}
