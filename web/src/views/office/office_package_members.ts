import { strFromU8, strToU8, unzipSync, zipSync, type Zippable } from 'fflate';
import { NOT_A_PACKAGE } from '../../workers/office_zip_guard';

// An Office package opened for editing some of its XML members: the members that were not
// edited go back with exactly the bytes they had.

export interface OfficePackage {
  // Member names in the package's order.
  names: string[];
  readText(name: string): string;
  // The package with these members replaced.
  withMembers(changed: Map<string, string>): Uint8Array;
}

// Already compressed media gain nothing from a second deflate.
const storedAsIs = (name: string) => !/\.(xml|rels|vml)$/i.test(name);

export function openOfficePackage(bytes: Uint8Array): OfficePackage {
  let members: Record<string, Uint8Array>;
  try {
    members = unzipSync(bytes);
  } catch {
    throw new Error(NOT_A_PACKAGE);
  }
  const names = Object.keys(members);
  return {
    names,
    readText: (name) => strFromU8(members[name] ?? new Uint8Array(0)),
    withMembers: (changed) => packMembers(names, (name) => members[name]!, changed),
  };
}

// The package rebuilt from its members in order: a changed member takes its new text, and a
// member changed to null is left out.
export function packMembers(names: string[], read: (name: string) => Uint8Array, changed: Map<string, string | null>): Uint8Array {
  const out: Zippable = {};
  for (const name of names) {
    const text = changed.get(name);
    if (text === null) continue;
    out[name] = [text === undefined ? read(name) : strToU8(text), { level: storedAsIs(name) ? 0 : 6 }];
  }
  return zipSync(out);
}
