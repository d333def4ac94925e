// A composite this large would need gigabytes once decoded (30,000 × 30,000 is 3.6 GB).
export const PSD_PIXEL_LIMIT = 64_000_000;

// Width × height from the file header ("8BPS", version, reserved, channels, height, width),
// or null when the bytes are no PSD header.
export function psdDeclaredPixels(bytes: Uint8Array): number | null {
  if (bytes.length < 26 || String.fromCharCode(...bytes.subarray(0, 4)) !== '8BPS') return null;
  const data = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return data.getUint32(14) * data.getUint32(18);
}
