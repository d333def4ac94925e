// A 16-bit PCM WAV file from per-channel float samples, to play decoded audio from memory.

const HEADER_BYTES = 44;

// Clamped to -1..1, scaled by 32768 below zero and 32767 above, truncated toward zero.
export function pcm16(sample: number): number {
  const clamped = Math.max(-1, Math.min(1, sample));
  return (clamped < 0 ? clamped * 32768 : clamped * 32767) | 0;
}

export function encodeWav(channels: readonly Float32Array[], sampleRate: number): Uint8Array<ArrayBuffer> {
  const channelCount = channels.length;
  const frames = channelCount ? Math.min(...channels.map((channel) => channel.length)) : 0;
  const dataBytes = frames * channelCount * 2;
  const bytes = new Uint8Array(HEADER_BYTES + dataBytes);
  const view = new DataView(bytes.buffer);
  const text = (at: number, value: string) => {
    for (let i = 0; i < value.length; i++) bytes[at + i] = value.charCodeAt(i);
  };
  text(0, 'RIFF');
  view.setUint32(4, 36 + dataBytes, true);
  text(8, 'WAVE');
  text(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, channelCount, true);
  view.setUint32(24, sampleRate, true);
  view.setUint32(28, sampleRate * channelCount * 2, true);
  view.setUint16(32, channelCount * 2, true);
  view.setUint16(34, 16, true);
  text(36, 'data');
  view.setUint32(40, dataBytes, true);
  let at = HEADER_BYTES;
  for (let frame = 0; frame < frames; frame++) {
    for (const channel of channels) {
      view.setInt16(at, pcm16(channel[frame]!), true);
      at += 2;
    }
  }
  return bytes;
}
