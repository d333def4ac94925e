// Turns references in a Markdown file into asset-scheme URLs of files beside it.
const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;
const DRIVE = /^[A-Za-z]:[\\/]/;

export function decodePath(path: string): string {
  try {
    return decodeURIComponent(path);
  } catch {
    return path;
  }
}

export function normalisePath(path: string): string {
  const slashed = path.replace(/\\/g, '/');
  const prefix = /^[A-Za-z]:\//.exec(slashed)?.[0] ?? (slashed.startsWith('//') ? '//' : slashed.startsWith('/') ? '/' : '');
  const segments: string[] = [];
  for (const segment of slashed.slice(prefix.length).split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') segments.pop();
    else segments.push(segment);
  }
  return segments.length === 0 && prefix === '' ? '' : prefix + segments.join('/');
}

export function localReferenceResolver(documentPath: string, toAssetUrl: (path: string) => string): (reference: string) => string {
  const slashed = documentPath.replace(/\\/g, '/');
  const base = slashed.slice(0, slashed.lastIndexOf('/') + 1);
  return (reference) => {
    const trimmed = reference.trim();
    if (base === '' || trimmed === '' || trimmed.startsWith('#') || trimmed.startsWith('//')) return reference;
    if (SCHEME.test(trimmed) && !DRIVE.test(trimmed)) return reference;
    const hashAt = trimmed.indexOf('#');
    const queryAt = trimmed.indexOf('?');
    const pathEnd = [queryAt, hashAt].filter((at) => at !== -1).reduce((a, b) => Math.min(a, b), trimmed.length);
    const fragment = hashAt === -1 ? '' : trimmed.slice(hashAt);
    const query = queryAt !== -1 && (hashAt === -1 || queryAt < hashAt) ? trimmed.slice(queryAt, hashAt === -1 ? undefined : hashAt) : '';
    const path = decodePath(trimmed.slice(0, pathEnd));
    const absolute = DRIVE.test(path) || path.startsWith('/') || path.startsWith('\\');
    const normalised = normalisePath(absolute ? path : base + path);
    if (normalised === '') return reference;
    const url = toAssetUrl(normalised);
    const withQuery = query === '' ? url : url.includes('?') ? `${url}&__tiru_query=${encodeURIComponent(query.slice(1))}` : url + query;
    return withQuery + fragment;
  };
}
