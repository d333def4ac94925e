import { assetUrl } from '../../bridge/asset_url';

// A reference of the document that names a local file.
export interface LocalReference {
  path: string;
  // The asset URL of the path, followed by the reference's own query and fragment.
  url: string;
}

const NOT_LOCAL_SCHEMES = /^(data|blob|javascript|mailto|tel):/i;
const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
const DRIVE = /^[a-z]:[\\/]/i;

function decoded(component: string): string {
  try {
    return decodeURIComponent(component);
  } catch {
    return component;
  }
}

// The asset URL of a local file; `generation` above 0 keeps a reload from showing cached files.
export function localAssetUrl(path: string, generation: number): string {
  return withRevision(assetUrl(path), generation);
}

// The asset URL of a folder with its separators literal, so that relative references resolve below it.
export function folderAssetUrl(folder: string): string {
  const components = folder.split('/').filter(Boolean).map(encodeURIComponent);
  return `${assetUrl('/')}${components.map((c) => `${c}/`).join('')}`;
}

export function withRevision(url: string, generation: number): string {
  if (generation <= 0) return url;
  return `${url}${url.includes('?') ? '&' : '?'}tiru-revision=${Math.floor(generation)}`;
}

// The folder references are resolved against: "." skipped, ".." removes a component.
function resolveBelow(folder: string, relative: string): string {
  const parts = folder.split('/').filter(Boolean);
  for (const part of relative.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(decoded(part));
  }
  return `/${parts.join('/')}`;
}

// The local file a reference names, or null when it is not local (web addresses, data, fragments, ...).
export function resolveLocalReference(value: string, baseFolder: string | null, generation: number): LocalReference | null {
  const trimmed = value.trim();
  if (trimmed === '' || trimmed.startsWith('#') || trimmed.startsWith('//') || NOT_LOCAL_SCHEMES.test(trimmed)) return null;
  const cut = trimmed.search(/[?#]/);
  const reference = cut < 0 ? trimmed : trimmed.slice(0, cut);
  const suffix = cut < 0 ? '' : trimmed.slice(cut);
  let path: string | null = null;
  if (/^file:/i.test(reference)) {
    path = decoded(reference.replace(/^file:(\/\/[^/]*)?/i, '')).replace(/^\/(?=[a-z]:)/i, '');
  } else if (DRIVE.test(reference)) {
    path = reference.replace(/\\/g, '/');
  } else if (reference.startsWith('/') && !SCHEME.test(reference.slice(1))) {
    path = decoded(reference);
  } else if (baseFolder !== null && !SCHEME.test(reference)) {
    path = resolveBelow(baseFolder, reference);
  }
  if (path === null || path === '') return null;
  return { path, url: `${localAssetUrl(path, 0)}${withRevisionSuffix(suffix, generation)}` };
}

// The reference's own query and fragment, with the revision added to the query.
function withRevisionSuffix(suffix: string, generation: number): string {
  if (generation <= 0) return suffix;
  const hash = suffix.indexOf('#');
  const query = hash < 0 ? suffix : suffix.slice(0, hash);
  const fragment = hash < 0 ? '' : suffix.slice(hash);
  const revision = `tiru-revision=${Math.floor(generation)}`;
  return `${query === '' ? '?' : `${query}&`}${revision}${fragment}`;
}
