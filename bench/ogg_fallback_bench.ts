// The media view's Ogg fallback: the decode of a 20 MiB Opus file (sniffing, decoding, writing
// the WAV) against the decoder alone; time and peak resident memory.
// Run: cd web && npx vitest run --config vitest.media_bench.config.ts
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { decodeOggFile } from '../web/src/views/media/ogg_decoders.ts';
import { sniffOgg } from '../web/src/views/media/ogg_sniff.ts';
import { encodeWav } from '../web/src/views/media/wav_file.ts';

// Peak resident memory while `work` runs, sampled every 20 ms.
async function measured<T>(work: () => Promise<T>): Promise<{ result: T; ms: number; peakMb: number }> {
  (globalThis as { gc?: () => void }).gc?.();
  let peak = process.memoryUsage().rss;
  const sampler = setInterval(() => (peak = Math.max(peak, process.memoryUsage().rss)), 20);
  const start = performance.now();
  const result = await work();
  const ms = performance.now() - start;
  clearInterval(sampler);
  peak = Math.max(peak, process.memoryUsage().rss);
  return { result, ms, peakMb: peak / 1024 / 1024 };
}

test('Ogg fallback decode of a 20 MiB Opus file against the decoder alone', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'opus-bench-'));
  try {
    const file = join(dir, 'long.opus.ogg');
    // About 20 MiB: noise at 256 kbit/s for 840 seconds.
    execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'anoisesrc=duration=840:sample_rate=48000', '-ac', '2', '-c:a', 'libopus', '-b:a', '256k', file]);
    const bytes = new Uint8Array(readFileSync(file));
    console.log(`Opus file: ${(bytes.length / 1024 / 1024).toFixed(1)} MiB`);
    const floor = await measured(() => decodeOggFile(bytes, 'opus'));
    const ours = await measured(async () => {
      const sniffed = sniffOgg(bytes);
      if (!('codec' in sniffed)) throw new Error(sniffed.error);
      const decoded = await decodeOggFile(bytes, sniffed.codec);
      return encodeWav(decoded.channelData, decoded.sampleRate);
    });
    console.log(`decoder alone: ${floor.ms.toFixed(0)} ms, peak ${floor.peakMb.toFixed(0)} MB`);
    console.log(`fallback: ${ours.ms.toFixed(0)} ms, peak ${ours.peakMb.toFixed(0)} MB, WAV ${(ours.result.length / 1024 / 1024).toFixed(0)} MB`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
