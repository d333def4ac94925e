// Escaping of text and attribute values inside HTML islands. Line breaks are written as
// character references: a literal blank line would end the island's HTML block when the
// Markdown is read again, and a layout indents every literal line of its blocks.
export function escapeText(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/\n/g, '&#10;').replace(/\r/g, '&#13;');
}

export function escapeAttribute(value: string): string {
  return escapeText(value).replace(/"/g, '&quot;');
}

const CONTROL = /[\u0000-\u001f\u007f]/;
const SAFE_SCHEME = /^(?:https?|mailto|file|asset|blob):/i;
const SAFE_DATA_IMAGE = /^data:image\/(?:png|jpeg|gif|webp);base64,[A-Za-z0-9+/]*={0,2}$/i;
const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const RELATIVE = /^(?:[./#]|[^:?#]*(?:[?#]|$))/;

export function hasControlCharacter(value: string): boolean {
  return CONTROL.test(value);
}

export function isSafeReference(value: string, allowDataImages: boolean): boolean {
  const trimmed = value.trim();
  if (trimmed === '' || hasControlCharacter(trimmed)) return false;
  if (SAFE_SCHEME.test(trimmed)) return true;
  if (allowDataImages && SAFE_DATA_IMAGE.test(trimmed)) return true;
  return RELATIVE.test(trimmed) && !SCHEME.test(trimmed);
}
