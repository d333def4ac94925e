// The fingerprint texts of a document's revision, shared by the page and the fake bridge.

const FNV32_OFFSET = 0x811c9dc5;
const FNV32_PRIME = 0x01000193;

function fingerprintText(hash: number, byteCount: number): string {
  return `fnv1a32:${(hash >>> 0).toString(16).padStart(8, '0')}:${byteCount}`;
}

// "fnv1a32:" + 8 lower-case hex digits + ":" + byte count, as the native side computes it.
export function sourceFingerprint(bytes: Uint8Array): string {
  let hash = FNV32_OFFSET;
  for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i]!, FNV32_PRIME);
  return fingerprintText(hash, bytes.length);
}

// The same form over the UTF-8 bytes of a text, taken straight from its code units: encoding
// a large text first would cost a copy of it. A lone surrogate counts as U+FFFD, as UTF-8
// encoders write it.
export function textFingerprint(text: string): string {
  let hash = FNV32_OFFSET;
  let count = text.length;
  const length = text.length;
  for (let i = 0; i < length; i++) {
    let unit = text.charCodeAt(i);
    if (unit < 0x80) {
      hash = Math.imul(hash ^ unit, FNV32_PRIME);
      continue;
    }
    if (unit < 0x800) {
      hash = Math.imul(hash ^ (0xc0 | (unit >> 6)), FNV32_PRIME);
      hash = Math.imul(hash ^ (0x80 | (unit & 0x3f)), FNV32_PRIME);
      count += 1;
      continue;
    }
    if (unit >= 0xd800 && unit <= 0xdfff) {
      const next = i + 1 < length ? text.charCodeAt(i + 1) : 0;
      if (unit <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
        const point = 0x10000 + ((unit - 0xd800) << 10) + (next - 0xdc00);
        hash = Math.imul(hash ^ (0xf0 | (point >> 18)), FNV32_PRIME);
        hash = Math.imul(hash ^ (0x80 | ((point >> 12) & 0x3f)), FNV32_PRIME);
        hash = Math.imul(hash ^ (0x80 | ((point >> 6) & 0x3f)), FNV32_PRIME);
        hash = Math.imul(hash ^ (0x80 | (point & 0x3f)), FNV32_PRIME);
        count += 2; // four bytes for two code units
        i++;
        continue;
      }
      unit = 0xfffd;
    }
    hash = Math.imul(hash ^ (0xe0 | (unit >> 12)), FNV32_PRIME);
    hash = Math.imul(hash ^ (0x80 | ((unit >> 6) & 0x3f)), FNV32_PRIME);
    hash = Math.imul(hash ^ (0x80 | (unit & 0x3f)), FNV32_PRIME);
    count += 2;
  }
  return fingerprintText(hash, count);
}

export function statFingerprint(size: number, mtimeSeconds: number): string {
  return `stat:${size}:${mtimeSeconds}`;
}

// When nothing could be learnt of the file.
export function pathFingerprint(documentId: string): string {
  return `path:${documentId}`;
}
