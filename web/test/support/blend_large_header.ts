// Rewrites a plain little-endian .blend with 8-byte pointers (12-byte header, 24-byte block
// headers) into the newer form: the 17-byte header and 32-byte block headers. Blender 3.4
// cannot write that form itself.
export function withLargeHeaders(plain: Uint8Array): Uint8Array {
  const text = (from: number, to: number) => String.fromCharCode(...plain.subarray(from, to));
  if (text(0, 9) !== 'BLENDER-v') throw new Error('not a plain little-endian 64-bit .blend');
  const input = new DataView(plain.buffer, plain.byteOffset, plain.byteLength);
  const parts: Uint8Array[] = [new TextEncoder().encode(`BLENDER17-01v0${text(9, 12)}`)];
  for (let at = 12; at + 24 <= plain.length; ) {
    const code = text(at, at + 4);
    const length = input.getInt32(at + 4, true);
    const header = new Uint8Array(32);
    const output = new DataView(header.buffer);
    header.set(plain.subarray(at, at + 4), 0);
    output.setInt32(4, input.getInt32(at + 16, true), true);
    output.setBigUint64(8, input.getBigUint64(at + 8, true), true);
    output.setBigInt64(16, BigInt(length), true);
    output.setBigInt64(24, BigInt(input.getInt32(at + 20, true)), true);
    parts.push(header, plain.subarray(at + 24, at + 24 + length));
    if (code === 'ENDB') break;
    at += 24 + length;
  }
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
