// Pictures re-encoded through the page's decoder and canvas, and a picture as a one-page PDF.
import type { I18nKey } from '../i18n/dictionary';
import { loadJsPdf } from '../workers/pdf/jspdf_loader';

const DECODE_TYPES: Record<string, string> = {
  svg: 'image/svg+xml',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  bmp: 'image/bmp',
  gif: 'image/gif',
  webp: 'image/webp',
  ico: 'image/x-icon',
};
const ENCODE_TYPES: Record<string, string> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', webp: 'image/webp' };

const typeIn = (table: Record<string, string>, extension: string) => (Object.hasOwn(table, extension.toLowerCase()) ? table[extension.toLowerCase()]! : 'image/png');
export const decodeType = (extension: string) => typeIn(DECODE_TYPES, extension);
export const encodeType = (extension: string) => typeIn(ENCODE_TYPES, extension);

// Dictionary keys, looked up where the failure is shown.
export const DECODE_FAILED = 'convertImageDecodeFailed' satisfies I18nKey;
export const NO_CANVAS = 'convertNoCanvas' satisfies I18nKey;
export const ENCODE_FAILED = 'convertImageEncodeFailed' satisfies I18nKey;
export const READ_FAILED = 'convertImageReadFailed' satisfies I18nKey;

async function decoded(bytes: Uint8Array, type: string): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(new Blob([bytes.slice()], { type }));
  try {
    const image = new Image();
    await new Promise<void>((resolve, reject) => {
      image.onload = () => resolve();
      image.onerror = () => reject(new Error(DECODE_FAILED));
      image.src = url;
    });
    return image;
  } finally {
    URL.revokeObjectURL(url);
  }
}

export async function reencodeImage(bytes: Uint8Array, sourceExtension: string, targetExtension: string, quality = 0.92): Promise<Uint8Array> {
  const image = await decoded(bytes, decodeType(sourceExtension));
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, image.naturalWidth);
  canvas.height = Math.max(1, image.naturalHeight);
  const context = canvas.getContext('2d');
  if (!context) throw new Error(NO_CANVAS);
  const type = encodeType(targetExtension);
  // JPEG has no transparency: transparent areas become white, not black.
  if (type === 'image/jpeg') {
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, canvas.width, canvas.height);
  }
  context.drawImage(image, 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, type, quality));
  if (!blob) throw new Error(ENCODE_FAILED);
  return new Uint8Array(await blob.arrayBuffer());
}

function dataUrl(bytes: Uint8Array, type: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(new Error(READ_FAILED));
    reader.readAsDataURL(new Blob([bytes.slice()], { type }));
  });
}

// One page of the picture's size in points, the picture filling it.
export async function imageToPdf(bytes: Uint8Array, sourceExtension: string): Promise<Uint8Array> {
  const extension = sourceExtension.toLowerCase();
  const format = extension === 'jpg' || extension === 'jpeg' ? 'JPEG' : 'PNG';
  const usable = format === 'JPEG' || extension === 'png' ? bytes : await reencodeImage(bytes, extension, 'png');
  const type = format === 'JPEG' ? 'image/jpeg' : 'image/png';
  const image = await decoded(usable, type);
  const width = Math.max(1, image.naturalWidth);
  const height = Math.max(1, image.naturalHeight);
  const JsPdf = await loadJsPdf();
  const pdf = new JsPdf({ unit: 'pt', format: [width, height], orientation: width >= height ? 'landscape' : 'portrait', compress: true });
  pdf.addImage(await dataUrl(usable, type), format, 0, 0, width, height);
  return new Uint8Array(pdf.output('arraybuffer'));
}
