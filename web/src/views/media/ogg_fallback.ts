// When the system's player cannot play an Ogg file, it is decoded here into a WAV in memory.
import { readBounded } from '../../workers/read_bounded';
import { decodeOggFile } from './ogg_decoders';
import { OGG_FALLBACK_LIMIT, sniffOgg } from './ogg_sniff';
import { encodeWav } from './wav_file';

const READ_TEXTS = { read: 'file not readable', size: `file larger than ${OGG_FALLBACK_LIMIT} bytes` };

export async function oggFileToWav(path: string, signal: AbortSignal): Promise<Uint8Array<ArrayBuffer>> {
  const bytes = await readBounded(path, OGG_FALLBACK_LIMIT, signal, READ_TEXTS);
  const sniffed = sniffOgg(bytes);
  if ('error' in sniffed) throw new Error(sniffed.error);
  const decoded = await decodeOggFile(bytes, sniffed.codec);
  signal.throwIfAborted();
  if (decoded.samplesDecoded === 0 || decoded.channelData.length === 0) throw new Error('no samples decoded');
  return encodeWav(decoded.channelData, decoded.sampleRate);
}
