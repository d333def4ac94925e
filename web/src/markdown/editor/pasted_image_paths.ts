// Images a paste brought in are taken into the document: embedded pictures are stored in its
// asset folder; absolute local image paths (Markdown copied from another document) become a
// relative reference when the document already has one for the file, else a copy there.
import type { Node } from '@milkdown/kit/prose/model';
import type { EditorView } from '@milkdown/kit/prose/view';
import { assetFolderPrefix, absoluteFromDocument, isAbsoluteImagePath, isRelativeImageReference, withoutQueryAndFragment } from './image_sources.ts';
import type { ImageStore } from './media_blocks.ts';

export const IMPORT_DELAY_MS = 400;
const NOT_IMPORTED = /\.(?:heic|tiff?)$/i;
const DATA_IMAGE = /^data:image\/(png|jpe?g|gif|webp|avif|bmp);base64,([A-Za-z0-9+/=\s]+)$/i;

export function imageSources(document: Node): Set<string> {
  const sources = new Set<string>();
  document.descendants((node) => {
    if (node.type.name === 'image-block' && typeof node.attrs.src === 'string') sources.add(node.attrs.src);
  });
  return sources;
}

const slashed = (path: string): string => path.replace(/\\/g, '/');

// The document's own relative reference to `path`, when it has one.
function relativeReferenceTo(path: string, sources: Set<string>, documentPath: string): string | null {
  for (const source of sources) {
    if (isRelativeImageReference(source) && absoluteFromDocument(source, documentPath) === slashed(path)) return source;
  }
  return null;
}

// Sets `to` as the source of every image block whose source is `from`, outside the undo history.
function replaceSource(view: EditorView, from: string, to: string): void {
  const tr = view.state.tr;
  view.state.doc.descendants((node, pos) => {
    if (node.type.name === 'image-block' && node.attrs.src === from) tr.setNodeAttribute(pos, 'src', to);
  });
  if (tr.docChanged) view.dispatch(tr.setMeta('addToHistory', false));
}

function dataImageFile(source: string): File | null {
  const match = DATA_IMAGE.exec(source);
  if (!match) return null;
  try {
    const bytes = Uint8Array.from(atob(match[2]!), (character) => character.charCodeAt(0));
    return new File([bytes], `image.${match[1]!.toLowerCase().replace('jpeg', 'jpg')}`, { type: `image/${match[1]!.toLowerCase()}` });
  } catch {
    return null;
  }
}

export async function importPastedPaths(view: EditorView, before: Set<string>, documentPath: string, images: ImageStore, withPaths: boolean): Promise<void> {
  const prefix = assetFolderPrefix(documentPath);
  const folder = slashed(documentPath).slice(0, slashed(documentPath).lastIndexOf('/') + 1);
  const now = imageSources(view.state.doc);
  for (const source of now) {
    if (before.has(source)) continue;
    const embedded = dataImageFile(source);
    if (embedded) {
      const stored = await images.fromFile(embedded).catch(() => null);
      if (stored !== null && !view.isDestroyed) replaceSource(view, source, stored);
      continue;
    }
    if (!withPaths || !isAbsoluteImagePath(source) || slashed(source).startsWith(prefix)) continue;
    const path = withoutQueryAndFragment(source);
    const relative = slashed(path).startsWith(folder) ? relativeReferenceTo(path, now, documentPath) : null;
    let replacement = relative;
    if (replacement === null && !NOT_IMPORTED.test(path)) replacement = await images.fromPath(path).catch(() => null);
    if (replacement !== null && !view.isDestroyed) replaceSource(view, source, replacement);
  }
}
