// A Markdown file saved as Markdown elsewhere takes its local pictures along: each relative
// picture reference is copied into the new file's asset folder and rewritten to point there.
import { extensionOf, folderOf, joinPath } from '../paths';

// Copies `source` into `docPath`'s asset folder; answers the new relative reference.
export type CopyAsset = (docPath: string, source: string) => Promise<string>;

export interface Relocation {
  text: string;
  failed: number;
}

const PICTURE_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp', 'avif', 'svg', 'heic', 'tif', 'tiff']);
const MARKDOWN_IMAGE = /(!\[[^\]]*\]\(\s*)(<[^>\n]*>|[^\s)]+)/g;
const IMG_SRC = /(<img\b[^>]*?\bsrc\s*=\s*)(["'])(.*?)\2/gi;

const withoutQuery = (reference: string) => reference.split(/[?#]/, 1)[0]!;

function isRelativeLocalPicture(reference: string): boolean {
  const path = withoutQuery(reference);
  if (path === '' || /^[a-z][a-z0-9+.-]*:/i.test(path) || path.startsWith('/') || /^[a-z]:[\\/]/i.test(path)) return false;
  return PICTURE_EXTENSIONS.has(extensionOf(path));
}

function decoded(reference: string): string {
  try {
    return decodeURIComponent(reference);
  } catch {
    return reference;
  }
}

const stemOf = (path: string) => path.slice(0, path.length - (extensionOf(path) ? extensionOf(path).length + 1 : 0));

export async function relocateLocalImages(text: string, sourcePath: string, targetPath: string, copy: CopyAsset): Promise<Relocation> {
  if (folderOf(sourcePath) === folderOf(targetPath) && stemOf(sourcePath) === stemOf(targetPath)) return { text, failed: 0 };
  const copies = new Map<string, Promise<string | null>>();
  const copied = (reference: string) => {
    const source = joinPath(folderOf(sourcePath), decoded(withoutQuery(reference)));
    if (!copies.has(source)) copies.set(source, copy(targetPath, source).catch(() => null));
    return copies.get(source)!;
  };
  let failed = 0;
  // Every reference is looked up first, then the text is rewritten in one pass per form.
  const answers = new Map<string, string | null>();
  const references = [...text.matchAll(MARKDOWN_IMAGE)].map((match) => match[2]!.replace(/^<|>$/g, '')).concat([...text.matchAll(IMG_SRC)].map((match) => match[3]!));
  for (const reference of references) {
    if (answers.has(reference) || !isRelativeLocalPicture(reference)) continue;
    answers.set(reference, await copied(reference));
  }
  const replacement = (reference: string) => {
    if (!answers.has(reference)) return null;
    const answer = answers.get(reference)!;
    if (answer === null) failed += 1;
    return answer;
  };
  const relocated = text
    .replace(MARKDOWN_IMAGE, (whole, head: string, target: string) => {
      const answer = replacement(target.replace(/^<|>$/g, ''));
      if (answer === null) return whole;
      return head + (/[\s<>()]/.test(answer) ? `<${answer.replace(/>/g, '%3E')}>` : answer);
    })
    .replace(IMG_SRC, (whole, head: string, quote: string, source: string) => {
      const answer = replacement(source);
      return answer === null ? whole : `${head}${quote}${answer.replace(/"/g, '%22')}${quote}`;
    });
  return { text: relocated, failed };
}
