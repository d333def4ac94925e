// What counts as an image source where: files, local references and addresses.
import { decodePath, normalisePath } from '../local_reference_resolver.ts';

const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const DRIVE = /^[A-Za-z]:[\\/]/;
const CONTROL = /[\u0000-\u001f\u007f]/;
const LOCAL_IMAGE_EXTENSION = /\.(?:png|jpe?g|gif|webp|bmp|avif|svg|heic|tiff?)$/i;
const FILE_IMAGE_EXTENSION = /\.(?:png|jpe?g|gif|webp|svg|bmp|ico|avif)$/i;
const PASTED_DATA_IMAGE = /^data:image\/(?:png|jpeg|jpg|gif|webp|avif|bmp);base64,/i;
const SAFE_DATA_IMAGE = /^data:image\/(?:png|jpeg|jpg|gif|webp|avif|bmp|svg\+xml)[;,]/i;
const WEB_IMAGE = /^https?:\/\/[^\s"'<>\\]+$/i;
const MAX_WEB_IMAGE_LENGTH = 4096;

export const withoutQueryAndFragment = (text: string): string => text.replace(/[?#][\s\S]*$/, '');

export const hasControlCharacter = (text: string): boolean => CONTROL.test(text);

export function isImageFile(file: { type: string; name: string }): boolean {
  return file.type.toLowerCase().startsWith('image/') || FILE_IMAGE_EXTENSION.test(withoutQueryAndFragment(file.name));
}

export function isRelativeImageReference(text: string): boolean {
  const trimmed = text.trim();
  if (trimmed === '' || SCHEME.test(trimmed) || trimmed.startsWith('/') || DRIVE.test(trimmed)) return false;
  return LOCAL_IMAGE_EXTENSION.test(withoutQueryAndFragment(trimmed));
}

export function isAbsoluteImagePath(text: string): boolean {
  const absolute = (text.startsWith('/') && !text.startsWith('//')) || DRIVE.test(text);
  return absolute && LOCAL_IMAGE_EXTENSION.test(withoutQueryAndFragment(text));
}

export const isPastedDataImage = (text: string): boolean => PASTED_DATA_IMAGE.test(text);

export const isWebImage = (text: string): boolean => text.length <= MAX_WEB_IMAGE_LENGTH && WEB_IMAGE.test(text);

// Sources the user may type for an image: no scripts, only schemes that load pictures.
export function isSafeImageSource(text: string): boolean {
  const trimmed = text.trim();
  if (trimmed === '' || hasControlCharacter(trimmed)) return false;
  if (/^data:/i.test(trimmed)) return SAFE_DATA_IMAGE.test(trimmed);
  if (DRIVE.test(trimmed) || !SCHEME.test(trimmed)) return true;
  return /^(?:https?|file|asset):/i.test(trimmed);
}

// The folder of a document, slashes only, ending in "/".
export function documentFolder(documentPath: string): string {
  const slashed = documentPath.replace(/\\/g, '/');
  return slashed.slice(0, slashed.lastIndexOf('/') + 1);
}

export function assetFolderPrefix(documentPath: string): string {
  const slashed = documentPath.replace(/\\/g, '/');
  const name = slashed.slice(slashed.lastIndexOf('/') + 1);
  const dot = name.lastIndexOf('.');
  const stem = dot > 0 ? slashed.slice(0, slashed.length - name.length + dot) : slashed;
  return `${stem}.assets/`;
}

export const isAbsolutePath = (path: string): boolean => path.startsWith('/') || path.startsWith('\\') || DRIVE.test(path);

// A local reference made absolute against the document's folder (decoded where it can be).
export function absoluteFromDocument(reference: string, documentPath: string): string {
  const path = decodePath(withoutQueryAndFragment(reference.trim()));
  return normalisePath(isAbsolutePath(path) ? path : documentFolder(documentPath) + path);
}
