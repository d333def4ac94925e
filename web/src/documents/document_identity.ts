import type { DocumentPlatform } from './platform';

export interface DocumentIdentity {
  documentId: string;
  requestedPath: string;
  canonicalPath: string;
  platform: DocumentPlatform;
  realPath: string | null;
  aliasRisk: boolean;
  aliasPolicy: 'keep-requested-path' | 'path';
}

const DRIVE_ROOT = /^[A-Za-z]:\\$/;

function normaliseWindowsPath(nfc: string): string {
  let path = nfc.replaceAll('/', '\\');
  if (path.startsWith('\\\\')) {
    // A network path keeps exactly two leading backslashes.
    path = '\\\\' + path.replace(/^\\+/, '').replace(/\\+/g, '\\');
  } else {
    path = path.replace(/\\+/g, '\\');
  }
  while (path.endsWith('\\') && path !== '\\\\' && !DRIVE_ROOT.test(path)) path = path.slice(0, -1);
  return path;
}

function normalisePosixPath(nfc: string): string {
  const path = nfc.replace(/\/+/g, '/');
  return path.length > 1 && path.endsWith('/') ? path.slice(0, -1) : path;
}

// Unicode NFC, runs of separators collapsed, no trailing separator (roots stay).
export function normalisePath(path: string, platform: DocumentPlatform): string {
  const nfc = path.normalize('NFC');
  return platform === 'windows' ? normaliseWindowsPath(nfc) : normalisePosixPath(nfc);
}

function canonicalForm(normalised: string, platform: DocumentPlatform): string {
  return platform === 'windows' ? normalised.toLocaleLowerCase('en-US') : normalised;
}

export function documentIdentity(path: string, platform: DocumentPlatform, realPath?: string | null): DocumentIdentity {
  const requestedPath = normalisePath(path, platform);
  const canonicalPath = canonicalForm(requestedPath, platform);
  const real = realPath == null ? null : normalisePath(realPath, platform);
  const aliasRisk = real !== null && canonicalForm(real, platform) !== canonicalPath;
  return {
    documentId: `file:${canonicalPath}`,
    requestedPath,
    canonicalPath,
    platform,
    realPath: real,
    aliasRisk,
    aliasPolicy: aliasRisk ? 'keep-requested-path' : 'path',
  };
}

const WINDOWS_LOOKING = /^(?:[A-Za-z]:[\\/]|\\\\|\/\/)/;

// Where no platform is at hand (drafts, save state): Windows-looking paths count as Windows.
export function documentIdOfPath(path: string): string {
  return documentIdentity(path, WINDOWS_LOOKING.test(path) ? 'windows' : 'mac').documentId;
}

export interface PathChoice {
  path: string;
  sameDocument: boolean;
}

// Keeps the spelling the user already knows for a document that is already open or recent.
export function choosePath(
  rawPath: string,
  platform: DocumentPlatform,
  currentPath: string | null,
  currentDocumentId: string | null,
  recentPaths: readonly string[],
): PathChoice {
  const identity = documentIdentity(rawPath, platform);
  const rawIsRecent = recentPaths.includes(rawPath);
  const spellingSwitch = rawIsRecent && currentPath !== null && currentPath !== rawPath;
  const sameDocument = currentDocumentId === identity.documentId && !spellingSwitch;
  if (sameDocument && currentPath !== null) return { path: currentPath, sameDocument };
  if (rawIsRecent) return { path: rawPath, sameDocument };
  const recentTwin = recentPaths.find((recent) => documentIdentity(recent, platform).documentId === identity.documentId);
  return {
    path: recentTwin === undefined ? identity.requestedPath : documentIdentity(recentTwin, platform).requestedPath,
    sameDocument,
  };
}
