import { expect, test } from 'vitest';
import { OGG_FALLBACK_LIMIT, sniffOgg } from '../../../src/views/media/ogg_sniff';
import { encodeWav, pcm16 } from '../../../src/views/media/wav_file';

test.each([
  [-1, -32768],
  [1, 32767],
  [-2, -32768],
  [1.5, 32767],
  [0, 0],
  [-0.00001, 0],
  [-0.0001, -3],
  [0.5, 16383],
  [-0.5, -16384],
])('sample %f is stored as %i', (sample, stored) => {
  expect(pcm16(sample)).toBe(stored);
});

test('the WAV header describes 16-bit PCM and the samples follow interleaved', () => {
  const left = Float32Array.of(1, -1, 0);
  const right = Float32Array.of(0.5, -0.5, 2);
  const wav = encodeWav([left, right], 48_000);
  const view = new DataView(wav.buffer);
  const text = (at: number) => new TextDecoder().decode(wav.subarray(at, at + 4));
  expect([text(0), text(8), text(12), text(36)]).toEqual(['RIFF', 'WAVE', 'fmt ', 'data']);
  expect({
    riffSize: view.getUint32(4, true),
    fmtSize: view.getUint32(16, true),
    format: view.getUint16(20, true),
    channels: view.getUint16(22, true),
    rate: view.getUint32(24, true),
    byteRate: view.getUint32(28, true),
    blockAlign: view.getUint16(32, true),
    bits: view.getUint16(34, true),
    dataSize: view.getUint32(40, true),
  }).toEqual({ riffSize: 36 + 12, fmtSize: 16, format: 1, channels: 2, rate: 48_000, byteRate: 192_000, blockAlign: 4, bits: 16, dataSize: 12 });
  expect(Array.from({ length: 6 }, (_, i) => view.getInt16(44 + i * 2, true))).toEqual([32767, 16383, -32768, -16384, 0, 32767]);
});

const oggStart = (content: string, size = 512) => {
  const bytes = new Uint8Array(size);
  bytes.set(new TextEncoder().encode(content));
  return bytes;
};

test.each([
  ['an Opus head', oggStart('OggS\0\x02....OpusHead'), { codec: 'opus' }],
  ['a Vorbis head', oggStart('OggS\0\x02....\x01vorbis'), { codec: 'vorbis' }],
  ['neither codec', oggStart('OggS\0\x02....Speex   '), { error: 'neither Opus nor Vorbis' }],
  ['no OggS capture', oggStart('RIFF....OpusHead'), { error: 'not an Ogg stream' }],
  ['a name past the first 512 bytes', (() => {
    const bytes = oggStart('OggS', 1024);
    bytes.set(new TextEncoder().encode('OpusHead'), 600);
    return bytes;
  })(), { error: 'neither Opus nor Vorbis' }],
  ['25 MiB and one byte', oggStart('OggS....OpusHead', OGG_FALLBACK_LIMIT + 1), { error: `file too large (${OGG_FALLBACK_LIMIT + 1} bytes)` }],
])('%s', (_, bytes, expected) => {
  expect(sniffOgg(bytes)).toEqual(expected);
});

test('exactly 25 MiB is still decoded', () => {
  expect(sniffOgg(oggStart('OggS....OpusHead', OGG_FALLBACK_LIMIT))).toEqual({ codec: 'opus' });
});
