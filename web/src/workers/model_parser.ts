import type { LargeModelResult } from './geometry_part';

// A streaming parser: pieces arrive in file order, without gaps.
export interface ModelParser {
  push(piece: Uint8Array): void;
  finish(): LargeModelResult;
}
