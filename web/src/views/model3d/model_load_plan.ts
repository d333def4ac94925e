// Which road a model takes to the screen, and the failure texts of the STEP converter.

// A file strictly larger is streamed on the large road (decimal, not MiB).
export const LARGE_MODEL_BYTES = 100_000_000;
// The largest STEP file the page's own reader takes; also the bound of the crash fallback.
export const STEP_PAGE_LIMIT = 90_000_000;
// When the large road fails, the classic road pulls the whole file into the page: only this much.
export const CLASSIC_FALLBACK_MAX_BYTES = 200_000_000;
// Bytes of memory the native converter needs per byte of STEP file, and the share of memory that warns.
const STEP_MEMORY_FACTOR = 7;
const STEP_MEMORY_SHARE = 0.8;

export type LargeFormat = 'stl' | 'ply' | 'obj' | 'glb' | 'gltf';

export type ModelLoadPlan =
  | { kind: 'classic'; stepGlbPath?: string }
  | { kind: 'large'; url: string; size: number; format: LargeFormat; stepGlbPath?: string };

const LARGE_FORMATS: readonly string[] = ['stl', 'ply', 'obj', 'glb', 'gltf'];

export function isStepPath(path: string): boolean {
  return /\.(step|stp)$/i.test(path);
}

// The lower-case text after the last dot.
export function formatOf(path: string): string {
  const dot = path.lastIndexOf('.');
  return dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
}

export function fileNameOf(path: string): string {
  return path.split(/[\\/]/).pop() || 'model';
}

// A file of a streamable format above the threshold takes the large road; an unknown size does not.
export function planForFile(path: string, size: number | null, url: string): ModelLoadPlan {
  const format = formatOf(path);
  if (LARGE_FORMATS.includes(format) && size !== null && size > LARGE_MODEL_BYTES) {
    return { kind: 'large', url, size, format: format as LargeFormat };
  }
  return { kind: 'classic' };
}

// The converter's GLB output: large above the threshold, else classic; both keep the output's path.
export function planForStepOutput(glbPath: string, size: number | null, url: string): ModelLoadPlan {
  if (size !== null && size > LARGE_MODEL_BYTES) return { kind: 'large', url, size, format: 'glb', stepGlbPath: glbPath };
  return { kind: 'classic', stepGlbPath: glbPath };
}

// After the large road failed: the classic road, unless the file is too big to pull into the page.
export function classicFallbackAllowed(size: number): boolean {
  return size <= CLASSIC_FALLBACK_MAX_BYTES;
}

export interface MemoryWarning {
  need: number;
  have: number;
}

export function stepMemoryWarning(size: number | null, memory: number | null): MemoryWarning | null {
  if (size === null || memory === null) return null;
  if (size * STEP_MEMORY_FACTOR <= memory * STEP_MEMORY_SHARE) return null;
  return { need: Math.ceil((size * STEP_MEMORY_FACTOR) / 1e9), have: Math.round(memory / 2 ** 30) };
}

// A crashed converter: small files go to the page's reader, larger ones report the memory they need.
export type CrashOutcome = { fallback: true } | { fallback: false; gb: number };

export function afterNativeCrash(size: number | null): CrashOutcome {
  if (size !== null && size <= STEP_PAGE_LIMIT) return { fallback: true };
  return { fallback: false, gb: Math.max(2, Math.ceil(((size ?? 0) * STEP_MEMORY_FACTOR) / 1e9)) };
}

// Failure texts that are dictionary keys; any other text is shown as it is.
export const MODEL_FAILURE_KEYS = [
  'stepSizeLimit',
  'stepTooLarge',
  'stepInvalidFile',
  'stepEmpty',
  'stepWriteFailed',
  'stepOutOfMemory',
  'model3dReadFailed',
  'model3dInvalid',
] as const;

export type ModelFailureKey = (typeof MODEL_FAILURE_KEYS)[number];

export function isModelFailureKey(text: string): text is ModelFailureKey {
  return (MODEL_FAILURE_KEYS as readonly string[]).includes(text);
}
