// The density a picture states for itself, in dots per inch; null when it states none.

const MIN_DPI = 36;
const MAX_DPI = 2400;
const PNG_SIGNATURE = [137, 80, 78, 71];

const inRange = (dpi: number): number | null => (Number.isFinite(dpi) && dpi >= MIN_DPI && dpi <= MAX_DPI ? dpi : null);

const chunkType = (bytes: Uint8Array, at: number) => String.fromCharCode(bytes[at]!, bytes[at + 1]!, bytes[at + 2]!, bytes[at + 3]!);

// The first "pHYs" chunk in metres; the pixel data coming first means the file states none.
export function pngDpi(bytes: Uint8Array): number | null {
  if (bytes.length <= 33 || PNG_SIGNATURE.some((value, i) => bytes[i] !== value)) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let at = 8;
  while (at + 8 <= bytes.length) {
    const length = view.getUint32(at);
    const type = chunkType(bytes, at + 4);
    const data = at + 8;
    if (type === 'IDAT' || type === 'IEND') return null;
    if (type === 'pHYs' && length >= 9 && data + 9 <= bytes.length) {
      if (bytes[data + 8] !== 1) return null;
      return inRange(view.getUint32(data) * 0.0254);
    }
    at = data + length + 4;
  }
  return null;
}

// The JFIF header's density: unit 1 is per inch, unit 2 per centimetre.
export function jfifDpi(bytes: Uint8Array): number | null {
  if (bytes.length <= 20) return null;
  if (bytes[0] !== 0xff || bytes[1] !== 0xd8 || bytes[2] !== 0xff || bytes[3] !== 0xe0) return null;
  if (String.fromCharCode(...bytes.subarray(6, 10)) !== 'JFIF') return null;
  const value = (bytes[14]! << 8) | bytes[15]!;
  if (bytes[13] === 1) return inRange(value);
  if (bytes[13] === 2) return inRange(value * 2.54);
  return null;
}

export function statedDpi(bytes: Uint8Array): number | null {
  return pngDpi(bytes) ?? jfifDpi(bytes);
}
