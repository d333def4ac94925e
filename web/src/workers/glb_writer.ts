const MAGIC = 0x46546c67; // "glTF"
const JSON_CHUNK = 0x4e4f534a; // "JSON"
const BIN_CHUNK = 0x004e4942; // "BIN"
const BLANK = 0x20;

// A binary glTF: the JSON padded with blanks to a multiple of 4, then the buffer views'
// bytes in order (each already a multiple of 4 bytes long).
export function writeGlb(json: object, views: readonly Uint8Array[]): Uint8Array<ArrayBuffer> {
  const text = new TextEncoder().encode(JSON.stringify(json));
  const jsonBytes = Math.ceil(text.length / 4) * 4;
  const binBytes = views.reduce((sum, view) => sum + view.length, 0);
  const total = 20 + jsonBytes + 8 + binBytes;
  const glb = new Uint8Array(total);
  const header = new DataView(glb.buffer);
  header.setUint32(0, MAGIC, true);
  header.setUint32(4, 2, true);
  header.setUint32(8, total, true);
  header.setUint32(12, jsonBytes, true);
  header.setUint32(16, JSON_CHUNK, true);
  glb.set(text, 20);
  glb.fill(BLANK, 20 + text.length, 20 + jsonBytes);
  header.setUint32(20 + jsonBytes, binBytes, true);
  header.setUint32(24 + jsonBytes, BIN_CHUNK, true);
  let at = 28 + jsonBytes;
  for (const view of views) {
    glb.set(view, at);
    at += view.length;
  }
  return glb;
}
