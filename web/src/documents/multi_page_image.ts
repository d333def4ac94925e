// The reply of the multi-page image preview: "TIRP", the page count (u32, little
// endian, not zero), then a complete PNG file.

const MAGIC = [0x54, 0x49, 0x52, 0x50];
const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];

export type MultiPageImage = { ok: true; png: Blob; pages: number } | { ok: false; error: 'decode-failed' };

export function readMultiPageImagePayload(bytes: Uint8Array): MultiPageImage {
  const startsWith = (expected: number[], at: number) => expected.every((byte, i) => bytes[at + i] === byte);
  if (bytes.length < 16 || !startsWith(MAGIC, 0) || !startsWith(PNG_SIGNATURE, 8)) {
    return { ok: false, error: 'decode-failed' };
  }
  const pages = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength).getUint32(4, true);
  if (pages === 0) return { ok: false, error: 'decode-failed' };
  return { ok: true, png: new Blob([bytes.slice(8)], { type: 'image/png' }), pages };
}
