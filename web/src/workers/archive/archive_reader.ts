import type JSZip from 'jszip';
import { ARCHIVE_LIMIT, ARCHIVE_TOO_LARGE, MEMBER_LIMIT, MEMBER_MISSING, MEMBER_TOO_LARGE, LimitError } from './archive_limits';
import { gunzipBounded, isGzip } from './gzip_stream';
import { hasUstarMagic, walkTar } from './tar_walk';
import { declaredSize, inflateMember, loadZip } from './zip_members';

export type ArchiveFormat = 'zip' | 'tar' | 'gzip';

export interface ArchiveEntry {
  path: string;
  name: string;
  size: number;
  dir: boolean;
}

export interface ArchiveListing {
  format: ArchiveFormat;
  entries: ArchiveEntry[];
}

export interface OpenedArchive extends ArchiveListing {
  // The member's bytes, at most the member cap.
  read(path: string): Promise<Uint8Array>;
}

export interface ArchiveLimits {
  archive: number;
  member: number;
}

const DEFAULT_LIMITS: ArchiveLimits = { archive: ARCHIVE_LIMIT, member: MEMBER_LIMIT };

const nameOf = (path: string) => path.slice(path.lastIndexOf('/') + 1);
const baseName = (path: string) => path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
const startsWithText = (bytes: Uint8Array, text: string) => [...text].every((c, i) => bytes[i] === c.charCodeAt(0));
const isTarByName = (name: string) => /\.(tar\.gz|tgz)$/i.test(name);

const missing = (path: string) => new LimitError(`${MEMBER_MISSING}:${path}`);

// Tells the kind of archive by its first bytes (and name) and lists it. `force` skips the guess.
export async function openArchive(bytes: Uint8Array, fileName: string, options: { force?: 'zip'; limits?: ArchiveLimits } = {}): Promise<OpenedArchive> {
  const limits = options.limits ?? DEFAULT_LIMITS;
  if (bytes.length > limits.archive) throw new LimitError(ARCHIVE_TOO_LARGE);
  if (options.force !== 'zip') {
    if (isGzip(bytes)) return openGzip(bytes, fileName, limits);
    if (!startsWithText(bytes, 'PK') && (hasUstarMagic(bytes) || /\.tar$/i.test(fileName))) return openTar(bytes, limits);
  }
  return openZip(bytes, limits);
}

function openGzip(bytes: Uint8Array, fileName: string, limits: ArchiveLimits): OpenedArchive {
  const name = baseName(fileName);
  // A single packed file is kept only up to what a preview may show; a TAR is kept whole,
  // and one that its name does not announce is unpacked a second time.
  const tarByName = isTarByName(name);
  let unpacked = gunzipBounded(bytes, limits.archive, ARCHIVE_TOO_LARGE, tarByName ? limits.archive : limits.member + 1);
  if (tarByName || hasUstarMagic(unpacked.data)) {
    if (unpacked.data.length < unpacked.total) unpacked = gunzipBounded(bytes, limits.archive, ARCHIVE_TOO_LARGE);
    return openTar(unpacked.data, limits);
  }
  const member = /\.gz$/i.test(name) && name.length > 3 ? name.slice(0, -3) : 'file';
  const entries = [{ path: member, name: member, size: unpacked.total, dir: false }];
  return {
    format: 'gzip',
    entries,
    read: async (path) => {
      if (path !== member) throw missing(path);
      if (unpacked.total > limits.member) throw new LimitError(MEMBER_TOO_LARGE);
      return unpacked.data;
    },
  };
}

function openTar(bytes: Uint8Array, limits: ArchiveLimits): OpenedArchive {
  const members = walkTar(bytes);
  const files = new Map(members.filter((member) => !member.dir).map((member) => [member.path, member]));
  return {
    format: 'tar',
    entries: members.map((member) => ({ path: member.path, name: nameOf(member.path), size: member.size, dir: member.dir })),
    read: async (path) => {
      const member = files.get(path);
      if (!member) throw missing(path);
      if (member.size > limits.member) throw new LimitError(MEMBER_TOO_LARGE);
      return bytes.slice(member.offset, member.offset + member.size);
    },
  };
}

async function openZip(bytes: Uint8Array, limits: ArchiveLimits): Promise<OpenedArchive> {
  const zip: JSZip = await loadZip(bytes);
  const entries: ArchiveEntry[] = [];
  zip.forEach((_, entry) => {
    const path = entry.name.replace(/\/+$/, '');
    if (path !== '') entries.push({ path, name: nameOf(path), size: declaredSize(entry), dir: entry.dir });
  });
  return {
    format: 'zip',
    entries,
    read: async (path) => {
      const entry = zip.file(path);
      if (!entry) throw missing(path);
      return inflateMember(entry, limits.member, MEMBER_TOO_LARGE);
    },
  };
}
