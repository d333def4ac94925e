// The members of a workbook package unpacked for patching, within limits of their own: the
// package came from disk and may be hostile.
import { joined } from '../../workers/archive/gzip_stream';
import { inflateMember, NOT_A_PACKAGE, officeMembers, TOO_MANY_ENTRIES, type CentralEntry } from '../../workers/office_zip_guard';

export const PATCH_LIMITS = {
  package: 256 * 1024 * 1024,
  entries: 10_000,
  member: 256 * 1024 * 1024,
  total: 1024 * 1024 * 1024,
};

export const PACKAGE_TOO_LARGE = 'workbook package is too large for safe patching';
export const PACKAGE_TOO_MANY_ENTRIES = 'workbook package has too many entries';
export const PACKAGE_EXPANDS = 'workbook package expands beyond the safe limit';

export interface PackageMembers {
  // In the package's order.
  names: string[];
  bytes: Map<string, Uint8Array>;
}

class Overflow extends Error {}

export function unpackWorkbook(packageBytes: Uint8Array, limits = PATCH_LIMITS): PackageMembers {
  if (packageBytes.byteLength > limits.package) throw new Error(PACKAGE_TOO_LARGE);
  let total = 0;
  try {
    const entries = officeMembers(packageBytes, { entries: limits.entries, member: limits.member, total: limits.total });
    const bytes = new Map<string, Uint8Array>();
    for (const entry of entries) {
      if (entry.name.endsWith('/') || bytes.has(entry.name)) continue;
      bytes.set(
        entry.name,
        memberBytes(packageBytes, entry, (size, added) => {
          total += added;
          if (size > limits.member || total > limits.total) throw new Overflow();
        }),
      );
    }
    return { names: [...bytes.keys()], bytes };
  } catch (error) {
    if (error instanceof Overflow) throw new Error(PACKAGE_EXPANDS);
    if (error instanceof Error && error.message === TOO_MANY_ENTRIES) throw new Error(PACKAGE_TOO_MANY_ENTRIES);
    throw new Error(NOT_A_PACKAGE);
  }
}

// A member's inflated bytes; `check` sees the size so far and may stop the inflation by throwing.
export function memberBytes(packageBytes: Uint8Array, entry: CentralEntry, check: (size: number, added: number) => void = () => undefined): Uint8Array {
  const pieces: Uint8Array[] = [];
  let size = 0;
  inflateMember(packageBytes, entry, (chunk) => {
    size += chunk.length;
    check(size, chunk.length);
    pieces.push(chunk.slice());
  });
  return joined(pieces, size);
}
