// The fingerprint texts of a document's revision.

const FNV32_OFFSET = 0x811c9dc5;
const FNV32_PRIME = 0x01000193;

// "fnv1a32:" + 8 lower-case hex digits + ":" + byte count, as the native side computes it.
export function sourceFingerprint(bytes: Uint8Array): string {
  let hash = FNV32_OFFSET;
  for (const byte of bytes) hash = Math.imul(hash ^ byte, FNV32_PRIME) >>> 0;
  return `fnv1a32:${hash.toString(16).padStart(8, '0')}:${bytes.length}`;
}

// The same form over the UTF-8 bytes of a text.
export function textFingerprint(text: string): string {
  return sourceFingerprint(new TextEncoder().encode(text));
}

export function statFingerprint(size: number, mtimeSeconds: number): string {
  return `stat:${size}:${mtimeSeconds}`;
}

// When nothing could be learnt of the file.
export function pathFingerprint(documentId: string): string {
  return `path:${documentId}`;
}
