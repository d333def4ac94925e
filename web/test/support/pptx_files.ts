import { execFileSync } from 'node:child_process';
import { strToU8, unzipSync, zipSync, type Zippable } from 'fflate';
import PptxGenJS from 'pptxgenjs';

// Presentations made here with pptxgenjs, and changed after the fact by editing their members.

type Slide = ReturnType<PptxGenJS['addSlide']>;

export async function deck(...slides: Array<(slide: Slide) => void>): Promise<Uint8Array> {
  const presentation = new PptxGenJS();
  for (const fill of slides) fill(presentation.addSlide());
  return (await presentation.write({ outputType: 'uint8array' })) as Uint8Array;
}

// The package with members replaced (a string is written as UTF-8), added, or removed (null).
export function withMembers(bytes: Uint8Array, changes: Record<string, Uint8Array | string | null>): Uint8Array {
  const members = unzipSync(bytes);
  const out: Zippable = {};
  for (const [name, data] of Object.entries(members)) if (!(name in changes)) out[name] = data;
  for (const [name, data] of Object.entries(changes)) if (data !== null) out[name] = typeof data === 'string' ? strToU8(data) : data;
  return zipSync(out);
}

// The slide's XML with its n-th shape (from 0) changed by `edit`.
export function editShape(slide: string, n: number, edit: (shape: string) => string): string {
  const parts = slide.split('<p:sp>');
  parts[n + 1] = edit(parts[n + 1]!);
  return parts.join('<p:sp>');
}

// A three-second VP8 test picture, 64 × 48.
export function webmVideo(): Uint8Array {
  const args = ['-hide_banner', '-loglevel', 'error', '-f', 'lavfi', '-i', 'testsrc=size=64x48:rate=10', '-t', '3', '-c:v', 'libvpx', '-b:v', '50k', '-f', 'webm', 'pipe:1'];
  return new Uint8Array(execFileSync('ffmpeg', args, { timeout: 60_000, maxBuffer: 16 * 1024 * 1024 }));
}

export const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64');
