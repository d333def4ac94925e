// Paths inside a book: a reference is resolved against the folder of the document naming it.

function decoded(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

export function folderOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? '' : path.slice(0, slash + 1);
}

export function resolveBookPath(folder: string, reference: string): string {
  const segments: string[] = [];
  const walk = (parts: string[], decode: boolean) => {
    for (const raw of parts) {
      const part = decode ? decoded(raw) : raw;
      if (part === '' || part === '.') continue;
      if (part === '..') segments.pop();
      else segments.push(part);
    }
  };
  walk(folder.split('/'), false);
  walk(reference.split('/'), true);
  return segments.join('/');
}

// "chapter.xhtml#note-3" → the path part and the percent-decoded fragment.
export function splitTarget(href: string): { path: string; fragment: string } {
  const hash = href.indexOf('#');
  if (hash < 0) return { path: href, fragment: '' };
  return { path: href.slice(0, hash), fragment: decoded(href.slice(hash + 1)) };
}

const MIME_BY_EXTENSION: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  svg: 'image/svg+xml',
  webp: 'image/webp',
  bmp: 'image/bmp',
};

export function imageMime(path: string): string {
  const dot = path.lastIndexOf('.');
  return MIME_BY_EXTENSION[dot < 0 ? '' : path.slice(dot + 1).toLowerCase()] ?? 'application/octet-stream';
}
