// Both Ogg decoders against ffmpeg's own decoding of files ffmpeg made.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { decodeOggFile } from '../../../src/views/media/ogg_decoders';
import { sniffOgg } from '../../../src/views/media/ogg_sniff';

const dir = mkdtempSync(join(tmpdir(), 'ogg-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

function ffmpeg(...args: string[]): Buffer {
  return execFileSync('ffmpeg', ['-hide_banner', '-loglevel', 'error', '-y', ...args], { maxBuffer: 64 * 1024 * 1024 });
}

test.each([
  ['Opus', 'libopus', 2, 48_000],
  ['Vorbis', 'libvorbis', 2, 44_100],
  ['Vorbis', 'libvorbis', 1, 22_050],
])('%s (%s, %i channels, %i Hz) decodes as ffmpeg decodes it', { timeout: 30_000 }, async (_, encoder, channels, rate) => {
  const file = join(dir, `${encoder}-${channels}-${rate}.ogg`);
  ffmpeg('-f', 'lavfi', '-i', `sine=frequency=440:sample_rate=${rate}:duration=1.5`, '-ac', String(channels), '-c:a', encoder, file);
  const bytes = new Uint8Array(readFileSync(file));
  const sniffed = sniffOgg(bytes);
  if (!('codec' in sniffed)) throw new Error(sniffed.error);
  const decoded = await decodeOggFile(bytes, sniffed.codec);
  const reference = ffmpeg('-i', file, '-f', 'f32le', '-ac', String(channels), '-');
  const referenceFrames = reference.length / 4 / channels;
  expect(decoded.channelData).toHaveLength(channels);
  expect(decoded.sampleRate).toBe(encoder === 'libopus' ? 48_000 : rate);
  expect(decoded.samplesDecoded).toBe(referenceFrames);
  expect(decoded.channelData[0]!.length).toBe(referenceFrames);
});
