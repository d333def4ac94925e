// Local pictures of a Markdown file, replaced for exports that leave its folder: the HTML
// page carries them as data URIs, the PDF builder loads them through asset URLs.
import { folderOf, joinPath } from '../documents/paths';

const MARKDOWN_IMAGE = /(!\[[^\]]*\]\()(<[^>\n]*>|[^)\s]+)/g;
const IMG_SRC = /(<img\b[^>]*?\ssrc\s*=\s*)(["'])(.*?)\2/gi;
const PICTURE = /\.(?:png|jpe?g|gif|webp|bmp|avif|svg|heic|tiff?)$/i;
const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const DRIVE = /^[A-Za-z]:/;
const ABSOLUTE = /^(?:\/|[A-Za-z]:[\\/])/;

const cut = (reference: string) => reference.split(/[?#]/, 1)[0]!;

export function isLocalPicture(reference: string): boolean {
  const path = cut(reference);
  if (path === '' || path.startsWith('//') || path.startsWith('\\\\')) return false;
  if (SCHEME.test(path) && !DRIVE.test(path)) return false;
  return PICTURE.test(path);
}

function decoded(reference: string): string {
  try {
    return decodeURIComponent(reference);
  } catch {
    return reference;
  }
}

// The picture's path: kept when absolute, else beside the Markdown file.
export function picturePath(reference: string, markdownPath: string): string {
  const path = decoded(cut(reference));
  return ABSOLUTE.test(path) ? path : joinPath(folderOf(markdownPath), path);
}

// Each distinct path is turned once; a failure leaves its references as they were.
export async function replaceLocalPictures(markdown: string, markdownPath: string, turn: (path: string) => Promise<string>): Promise<string> {
  const references = new Set<string>();
  for (const match of markdown.matchAll(MARKDOWN_IMAGE)) references.add(unbracketed(match[2]!));
  for (const match of markdown.matchAll(IMG_SRC)) references.add(match[3]!);
  const turned = new Map<string, string>();
  const byPath = new Map<string, Promise<string | null>>();
  for (const reference of references) {
    if (!isLocalPicture(reference)) continue;
    const path = picturePath(reference, markdownPath);
    if (!byPath.has(path)) byPath.set(path, turn(path).catch(() => null));
    const replacement = await byPath.get(path)!;
    if (replacement !== null) turned.set(reference, replacement);
  }
  if (turned.size === 0) return markdown;
  return markdown
    .replace(MARKDOWN_IMAGE, (whole, lead: string, target: string) => {
      const replacement = turned.get(unbracketed(target));
      return replacement === undefined ? whole : `${lead}<${replacement}>`;
    })
    .replace(IMG_SRC, (whole, lead: string, quote: string, value: string) => {
      const replacement = turned.get(value);
      return replacement === undefined ? whole : `${lead}${quote}${replacement.replaceAll('"', '%22')}${quote}`;
    });
}

const unbracketed = (target: string) => (target.startsWith('<') && target.endsWith('>') ? target.slice(1, -1) : target);
