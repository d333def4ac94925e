import { execFileSync } from 'node:child_process';

// A JPEG written by cjpeg from a noisy picture, so that its entropy data holds FF 00 pairs.
export function cjpeg(width: number, height: number, args: string[] = [], seed = 1): Uint8Array {
  const header = new TextEncoder().encode(`P6\n${width} ${height}\n255\n`);
  const ppm = new Uint8Array(header.length + width * height * 3);
  ppm.set(header);
  let state = seed;
  for (let i = header.length; i < ppm.length; i++) {
    state = (state * 1103515245 + 12345) >>> 0;
    ppm[i] = state >>> 24;
  }
  return new Uint8Array(execFileSync('cjpeg', [...args, '-quality', '95'], { input: ppm }));
}

// The same bytes with the first start-of-frame marker replaced (e.g. by C3, lossless).
export function withFrameMarker(jpeg: Uint8Array, marker: number): Uint8Array {
  const copy = jpeg.slice();
  for (let at = 2; at + 1 < copy.length; at++) {
    if (copy[at] === 0xff && copy[at + 1]! >= 0xc0 && copy[at + 1]! <= 0xc2) {
      copy[at + 1] = marker;
      return copy;
    }
  }
  throw new Error('no start of frame');
}
