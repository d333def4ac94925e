import { Inflate } from 'fflate';
import type { I18nKey } from '../i18n/dictionary';

// Checked before any library opens an Office package: a ZIP bomb or a package of countless
// entries must fail with a clear text instead of exhausting the page.
export const OFFICE_ZIP_LIMITS = {
  entries: 10_000,
  // Inflated, per member outside the media folders.
  member: 256 * 1024 * 1024,
  // Inflated, all members together.
  total: 1024 * 1024 * 1024,
};

// Dictionary keys: a worker can only hand back text, so the refusal is looked up where it is shown.
export const TOO_MANY_ENTRIES = 'officePackageTooManyEntries' satisfies I18nKey;
export const EXPANDS_TOO_FAR = 'officePackageExpands' satisfies I18nKey;
export const NOT_A_PACKAGE = 'officePackageDamaged' satisfies I18nKey;

const MEDIA_FOLDERS = ['word/media/', 'xl/media/', 'ppt/media/'];
const INFLATE_PIECE = 64 * 1024;

export interface CentralEntry {
  name: string;
  method: number;
  compressedSize: number;
  size: number;
  localOffset: number;
}

class GuardRefusal extends Error {}

const refuse = (text: string): never => {
  throw new GuardRefusal(text);
};

const isMedia = (name: string) => MEDIA_FOLDERS.some((folder) => name.startsWith(folder));

// Throws one of the three keys above; answers nothing when the package is within the limits.
export function guardOfficePackage(bytes: Uint8Array, limits = OFFICE_ZIP_LIMITS): void {
  try {
    const entries = centralDirectory(bytes, limits.entries);
    let declared = 0;
    for (const entry of entries) {
      if (!isMedia(entry.name) && entry.size > limits.member) refuse(EXPANDS_TOO_FAR);
      declared += entry.size;
      if (declared > limits.total) refuse(EXPANDS_TOO_FAR);
    }
    // The sizes above are what the archive claims; the inflated output is what counts.
    let total = 0;
    for (const entry of entries) {
      const memberLimit = isMedia(entry.name) ? Infinity : limits.member;
      total += inflatedSize(bytes, entry, Math.min(memberLimit, limits.total - total));
    }
  } catch (error) {
    if (error instanceof GuardRefusal) throw new Error(error.message);
    throw new Error(NOT_A_PACKAGE);
  }
}

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

function endOfCentralDirectory(data: DataView): number {
  const lowest = Math.max(0, data.byteLength - 22 - 0xffff);
  for (let at = data.byteLength - 22; at >= lowest; at--) {
    if (data.getUint32(at, true) === 0x06054b50) return at;
  }
  return refuse(NOT_A_PACKAGE);
}

// Count, size and offset of the central directory, from the ZIP64 record when the classic one overflows.
function directoryPlace(data: DataView, end: number): { count: number; offset: number; size: number } {
  let count = data.getUint16(end + 10, true);
  let size = data.getUint32(end + 12, true);
  let offset = data.getUint32(end + 16, true);
  if ((count === 0xffff || size === 0xffffffff || offset === 0xffffffff) && end >= 20) {
    const locator = end - 20;
    if (data.getUint32(locator, true) === 0x07064b50) {
      const record = Number(data.getBigUint64(locator + 8, true));
      if (data.getUint32(record, true) !== 0x06064b50) refuse(NOT_A_PACKAGE);
      count = Number(data.getBigUint64(record + 32, true));
      size = Number(data.getBigUint64(record + 40, true));
      offset = Number(data.getBigUint64(record + 48, true));
    }
  }
  return { count, offset, size };
}

function centralDirectory(bytes: Uint8Array, maxEntries: number): CentralEntry[] {
  const data = view(bytes);
  const place = directoryPlace(data, endOfCentralDirectory(data));
  if (place.count > maxEntries) refuse(TOO_MANY_ENTRIES);
  if (place.offset + place.size > bytes.length) refuse(NOT_A_PACKAGE);
  const names = new TextDecoder();
  const entries: CentralEntry[] = [];
  let at = place.offset;
  // The walk, not the count the archive states, decides how many entries there are.
  while (at + 46 <= place.offset + place.size && data.getUint32(at, true) === 0x02014b50) {
    if (entries.length === maxEntries) refuse(TOO_MANY_ENTRIES);
    const nameLength = data.getUint16(at + 28, true);
    const extraLength = data.getUint16(at + 30, true);
    const commentLength = data.getUint16(at + 32, true);
    const entry: CentralEntry = {
      name: names.decode(bytes.subarray(at + 46, at + 46 + nameLength)),
      method: data.getUint16(at + 10, true),
      compressedSize: data.getUint32(at + 20, true),
      size: data.getUint32(at + 24, true),
      localOffset: data.getUint32(at + 42, true),
    };
    applyZip64(data, at + 46 + nameLength, extraLength, entry);
    entries.push(entry);
    at += 46 + nameLength + extraLength + commentLength;
  }
  if (entries.length === 0 && place.count > 0) refuse(NOT_A_PACKAGE);
  return entries;
}

// The ZIP64 extra field holds, in order, each of the three sizes that overflowed.
function applyZip64(data: DataView, start: number, length: number, entry: CentralEntry): void {
  for (let at = start; at + 4 <= start + length; ) {
    const id = data.getUint16(at, true);
    const size = data.getUint16(at + 2, true);
    if (id === 0x0001) {
      let field = at + 4;
      const next = () => {
        const value = Number(data.getBigUint64(field, true));
        field += 8;
        return value;
      };
      if (entry.size === 0xffffffff) entry.size = next();
      if (entry.compressedSize === 0xffffffff) entry.compressedSize = next();
      if (entry.localOffset === 0xffffffff) entry.localOffset = next();
      return;
    }
    at += 4 + size;
  }
}

// Inflates the member piece by piece, giving up as soon as its output passes `limit`.
function inflatedSize(bytes: Uint8Array, entry: CentralEntry, limit: number): number {
  let produced = 0;
  inflateMember(bytes, entry, (chunk) => {
    produced += chunk.length;
    if (produced > limit) refuse(EXPANDS_TOO_FAR);
  });
  return produced;
}

// The members of a package that passed the guard.
export function officeMembers(bytes: Uint8Array, limits = OFFICE_ZIP_LIMITS): CentralEntry[] {
  return centralDirectory(bytes, limits.entries);
}

// Hands the member's inflated bytes to `sink` piece by piece; a sink that throws stops the inflation.
export function inflateMember(bytes: Uint8Array, entry: CentralEntry, sink: (chunk: Uint8Array) => void): void {
  const data = view(bytes);
  const local = entry.localOffset;
  if (local + 30 > bytes.length || data.getUint32(local, true) !== 0x04034b50) refuse(NOT_A_PACKAGE);
  const start = local + 30 + data.getUint16(local + 26, true) + data.getUint16(local + 28, true);
  const end = start + entry.compressedSize;
  if (end > bytes.length) refuse(NOT_A_PACKAGE);
  if (entry.method === 0) {
    sink(bytes.subarray(start, end));
    return;
  }
  if (entry.method !== 8) refuse(NOT_A_PACKAGE);
  const inflate = new Inflate((chunk) => sink(chunk));
  for (let at = start; at < end; at += INFLATE_PIECE) {
    const stop = Math.min(end, at + INFLATE_PIECE);
    inflate.push(bytes.subarray(at, stop), stop === end);
  }
  if (start === end) inflate.push(new Uint8Array(0), true);
}
