// Which decoder an Ogg file needs, judged from its first page.

export const OGG_FALLBACK_LIMIT = 25 * 1024 * 1024;
const SNIFF_BYTES = 512;

// The names an Ogg audio file goes by; its codec is known only from its bytes.
export const isOggName = (name: string) => /\.(ogg|oga|opus)$/i.test(name);

export type OggCodec = 'opus' | 'vorbis';

export type OggSniff = { codec: OggCodec } | { error: string };

export function sniffOgg(bytes: Uint8Array): OggSniff {
  if (bytes.length > OGG_FALLBACK_LIMIT) return { error: `file too large (${bytes.length} bytes)` };
  let head = '';
  for (const byte of bytes.subarray(0, SNIFF_BYTES)) head += String.fromCharCode(byte);
  if (!head.startsWith('OggS')) return { error: 'not an Ogg stream' };
  if (head.includes('OpusHead')) return { codec: 'opus' };
  if (head.includes('vorbis')) return { codec: 'vorbis' };
  return { error: 'neither Opus nor Vorbis' };
}
