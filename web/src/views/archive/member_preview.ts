import { fileKind } from '../../documents/file_kind';
import { extensionOf } from '../../documents/paths';

const IMAGE_TYPES = new Map([
  ['png', 'image/png'],
  ['jpg', 'image/jpeg'],
  ['jpeg', 'image/jpeg'],
  ['gif', 'image/gif'],
  ['webp', 'image/webp'],
  ['svg', 'image/svg+xml'],
  ['bmp', 'image/bmp'],
  ['ico', 'image/x-icon'],
]);

const TEXT_KINDS = new Set(['markdown', 'text', 'html']);

export type MemberShape = { kind: 'image'; type: string } | { kind: 'text' } | { kind: 'binary' };

// The picture type of a packed member by its extension (any case), or undefined.
export const imageTypeOf = (name: string): string | undefined => IMAGE_TYPES.get(extensionOf(name));

// How a member is previewed, by its name alone.
export function memberShape(name: string): MemberShape {
  const type = imageTypeOf(name);
  if (type) return { kind: 'image', type };
  return TEXT_KINDS.has(fileKind(name)) ? { kind: 'text' } : { kind: 'binary' };
}
