// Ogg Opus and Ogg Vorbis decoders, each loaded only when a file needs it. In the page they
// decode in a worker of their own; where there are no workers (Node) on the calling thread.
import type { OggCodec } from './ogg_sniff';

export interface DecodedAudio {
  channelData: Float32Array[];
  samplesDecoded: number;
  sampleRate: number;
}

interface OggDecoder {
  ready: Promise<void>;
  decodeFile(data: Uint8Array): Promise<DecodedAudio>;
  free(): void | Promise<void>;
}

async function loadDecoder(codec: OggCodec): Promise<OggDecoder> {
  const inWorker = typeof Worker !== 'undefined';
  if (codec === 'opus') {
    const { OggOpusDecoder, OggOpusDecoderWebWorker } = await import('ogg-opus-decoder');
    return inWorker ? new OggOpusDecoderWebWorker() : new OggOpusDecoder();
  }
  const { OggVorbisDecoder, OggVorbisDecoderWebWorker } = await import('@wasm-audio-decoders/ogg-vorbis');
  return inWorker ? new OggVorbisDecoderWebWorker() : new OggVorbisDecoder();
}

// The whole file as per-channel samples; the decoder is freed afterwards.
export async function decodeOggFile(bytes: Uint8Array, codec: OggCodec): Promise<DecodedAudio> {
  const decoder = await loadDecoder(codec);
  try {
    await decoder.ready;
    return await decoder.decodeFile(bytes);
  } finally {
    await decoder.free();
  }
}
