import { strFromU8, strToU8, unzipSync, zipSync, type Zippable } from 'fflate';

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
    throw new Error('Office package is damaged or not a ZIP archive');
  }
  const names = Object.keys(members);
  return {
    names,
    readText: (name) => strFromU8(members[name] ?? new Uint8Array(0)),
    withMembers(changed) {
      const out: Zippable = {};
      for (const name of names) {
        const text = changed.get(name);
        out[name] = [text === undefined ? members[name]! : strToU8(text), { level: storedAsIs(name) ? 0 : 6 }];
      }
      return zipSync(out);
    },
  };
}
