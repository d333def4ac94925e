// Reads the one bitmap out of an EMF whose picture is a single embedded EMF+ image, the way
// many presentation tools store screenshots. Anything else gives null and stays EMF.

export interface EmfBitmap {
  width: number;
  height: number;
  // Straight (not premultiplied) RGBA, top row first.
  rgba: Uint8Array;
}

const EMR_COMMENT = 70;
const EMF_PLUS = 0x2b464d45;
const PLUS_OBJECT = 0x4008;
const PLUS_DRAW_IMAGE = 0x401a;
const PLUS_DRAW_IMAGE_POINTS = 0x401b;
const OBJECT_IMAGE = 5;
const CONTINUED = 0x8000;
const BITMAP = 1;
const RAW_PIXELS = 0;
const MAX_SIDE = 8192;
const MAX_RECORDS = 200_000;
const MAX_PLUS_RECORDS = 500_000;
const IMAGE_HEADER = 28;

interface PixelFormat {
  bytes: number;
  alpha: 'none' | 'straight' | 'premultiplied';
}

const PIXEL_FORMATS = new Map<number, PixelFormat>([
  [0x00021808, { bytes: 3, alpha: 'none' }],
  [0x00022009, { bytes: 4, alpha: 'none' }],
  [0x0026200a, { bytes: 4, alpha: 'straight' }],
  [0x000e200b, { bytes: 4, alpha: 'premultiplied' }],
]);

interface ImageObject {
  id: number;
  width: number;
  height: number;
  stride: number;
  format: PixelFormat;
  // Where the pixel rows start in the file.
  pixels: number;
}

class NotConvertible extends Error {}

const refuse = (): never => {
  throw new NotConvertible();
};

function readImage(data: DataView, at: number, length: number, id: number): ImageObject {
  if (length < IMAGE_HEADER || data.getUint32(at + 4, true) !== BITMAP) refuse();
  const width = data.getInt32(at + 8, true);
  const height = data.getInt32(at + 12, true);
  const stride = data.getInt32(at + 16, true);
  const format = PIXEL_FORMATS.get(data.getUint32(at + 20, true));
  if (!format || data.getUint32(at + 24, true) !== RAW_PIXELS) refuse();
  if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE) refuse();
  const rowBytes = Math.abs(stride);
  if (rowBytes < width * format!.bytes || rowBytes * height > length - IMAGE_HEADER) refuse();
  return { id, width, height, stride, format: format!, pixels: at + IMAGE_HEADER };
}

interface Findings {
  images: ImageObject[];
  drawn: number[];
  plusRecords: number;
}

function walkPlusRecords(data: DataView, from: number, end: number, found: Findings): void {
  for (let at = from; at + 12 <= end; ) {
    if (++found.plusRecords > MAX_PLUS_RECORDS) refuse();
    const type = data.getUint16(at, true);
    const flags = data.getUint16(at + 2, true);
    const size = data.getUint32(at + 4, true);
    const dataSize = data.getUint32(at + 8, true);
    if (size < 12 || at + size > end || dataSize > size - 12) refuse();
    if (type === PLUS_OBJECT) {
      if (flags & CONTINUED) refuse();
      if (((flags >> 8) & 0x7f) === OBJECT_IMAGE) found.images.push(readImage(data, at + 12, dataSize, flags & 0xff));
    } else if (type === PLUS_DRAW_IMAGE || type === PLUS_DRAW_IMAGE_POINTS) {
      found.drawn.push(flags & 0xff);
    }
    at += size;
  }
}

function findImage(bytes: Uint8Array): ImageObject {
  const data = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const found: Findings = { images: [], drawn: [], plusRecords: 0 };
  let records = 0;
  for (let at = 0; at < bytes.length; ) {
    if (++records > MAX_RECORDS || at + 8 > bytes.length) refuse();
    const type = data.getUint32(at, true);
    const size = data.getUint32(at + 4, true);
    if (size < 8 || at + size > bytes.length) refuse();
    if (type === EMR_COMMENT && size >= 16 && data.getUint32(at + 12, true) === EMF_PLUS) walkPlusRecords(data, at + 16, at + size, found);
    at += size;
  }
  const [image] = found.images;
  if (found.images.length !== 1 || found.drawn.length !== 1 || image!.id !== found.drawn[0]) refuse();
  return image!;
}

// Whether any pixel of the bitmap is drawn: a wholly transparent one stays EMF.
function hasVisiblePixel(bytes: Uint8Array, { width, height, stride, format, pixels }: ImageObject): boolean {
  if (format.alpha === 'none') return true;
  for (let y = 0; y < height; y++) {
    const row = pixels + y * Math.abs(stride);
    for (let x = 0; x < width; x++) if (bytes[row + x * format.bytes + 3] !== 0) return true;
  }
  return false;
}

function decodePixels(bytes: Uint8Array, image: ImageObject): Uint8Array {
  const { width, height, stride, format } = image;
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    const sourceRow = stride > 0 ? y : height - 1 - y;
    let from = image.pixels + sourceRow * Math.abs(stride);
    let to = y * width * 4;
    for (let x = 0; x < width; x++, from += format.bytes, to += 4) {
      const alpha = format.alpha === 'none' ? 255 : bytes[from + 3]!;
      let blue = bytes[from]!;
      let green = bytes[from + 1]!;
      let red = bytes[from + 2]!;
      if (format.alpha === 'premultiplied' && alpha > 0 && alpha < 255) {
        const unmultiply = (value: number) => Math.min(255, Math.round((value * 255) / alpha));
        blue = unmultiply(blue);
        green = unmultiply(green);
        red = unmultiply(red);
      }
      rgba[to] = red;
      rgba[to + 1] = green;
      rgba[to + 2] = blue;
      rgba[to + 3] = alpha;
    }
  }
  return rgba;
}

// The one drawn bitmap, or null when the file is not exactly one drawn bitmap or it is wholly transparent.
function drawnImage(bytes: Uint8Array): ImageObject | null {
  try {
    const image = findImage(bytes);
    return hasVisiblePixel(bytes, image) ? image : null;
  } catch (error) {
    if (error instanceof NotConvertible || error instanceof RangeError) return null;
    throw error;
  }
}

// The converter's answer without its pixels: whether `readEmfPlusBitmap` would give a bitmap.
export const isEmfPlusBitmap = (bytes: Uint8Array): boolean => drawnImage(bytes) !== null;

// The picture's pixels, or null when the file is not exactly one drawn bitmap, the bitmap is
// wholly transparent, or it has more than `pixelBudget` pixels.
export function readEmfPlusBitmap(bytes: Uint8Array, pixelBudget = Infinity): EmfBitmap | null {
  const image = drawnImage(bytes);
  if (!image || image.width * image.height > pixelBudget) return null;
  return { width: image.width, height: image.height, rgba: decodePixels(bytes, image) };
}
