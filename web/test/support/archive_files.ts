import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { constants, deflateRawSync } from 'node:zlib';

// Archives made by the system's own tools from a few small files, in a scratch folder.
export function withScratch<T>(files: Record<string, string | Uint8Array>, make: (dir: string) => T): T {
  const dir = mkdtempSync(join(tmpdir(), 'tiru-archive-'));
  try {
    for (const [name, content] of Object.entries(files)) {
      mkdirSync(dirname(join(dir, name)), { recursive: true });
      writeFileSync(join(dir, name), content);
    }
    return make(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Runs a tool in the scratch folder and reads back the file it wrote.
export function toolOutput(dir: string, output: string, tool: string, args: string[]): Uint8Array {
  execFileSync(tool, args, { cwd: dir, stdio: 'pipe' });
  return new Uint8Array(readFileSync(join(dir, output)));
}

const MIB = 1024 * 1024;

// A raw deflate stream of `mebibytes` MiB of zeros: one flushed MiB repeated, then an empty final
// block. Flushing resets the window, so the copies are valid one after another.
export function deflatedZeroMebibytes(mebibytes: number): Uint8Array {
  const piece = deflateRawSync(Buffer.alloc(MIB), { finishFlush: constants.Z_FULL_FLUSH });
  const out = new Uint8Array(piece.length * mebibytes + 2);
  for (let i = 0; i < mebibytes; i++) out.set(piece, i * piece.length);
  out.set([0x03, 0x00], piece.length * mebibytes);
  return out;
}

// A gzip member around a raw deflate stream (its checksum is not right; readers that stop at a cap never reach it).
export function gzipAround(deflated: Uint8Array): Uint8Array {
  const out = new Uint8Array(10 + deflated.length + 8);
  out.set([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3]);
  out.set(deflated, 10);
  return out;
}
