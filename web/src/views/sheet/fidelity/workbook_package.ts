import {
  type CentralEntry,
  EXPANDS_TOO_FAR,
  guardOfficePackage,
  inflateMember,
  OFFICE_ZIP_LIMITS,
  officeMembers,
  TOO_MANY_ENTRIES,
} from '../../../workers/office_zip_guard';
import { isCompoundFile } from '../../compound_file';
import { Utf8Pieces } from './utf8_pieces';
import { parseXmlTree, type XmlElement } from './xml_tree';

export const FIDELITY_LIMITS = {
  packageBytes: 256 * 1024 * 1024,
  members: 10_000,
  xmlChars: 32 * 1024 * 1024,
  binaryBytes: 64 * 1024 * 1024,
  totalBytes: 1024 * 1024 * 1024,
};

export const FIDELITY_TEXTS = {
  packageTooLarge: 'workbook package is too large for fidelity analysis',
  tooManyEntries: 'workbook package has too many entries',
  xmlTooLarge: (part: string) => `workbook XML part is too large: ${part}`,
  binaryTooLarge: (part: string) => `workbook binary part is too large: ${part}`,
  expands: 'workbook package expands beyond the safe limit',
  missingPart: (part: string) => `missing workbook part: ${part}`,
  missingBinary: (part: string) => `missing workbook binary part: ${part}`,
  encrypted: 'workbook is encrypted or not an OOXML package',
};

export interface Relationship {
  id: string;
  type: string;
  // Resolved to a member path, or as written for an external target.
  target: string;
  external: boolean;
}

// One UTF-16 unit never takes more than three UTF-8 bytes.
const MAX_BYTES_PER_CHAR = 3;

const folderOf = (part: string) => part.slice(0, part.lastIndexOf('/') + 1);

// "a/b/../c/./d" as "a/c/d"; a target may not climb above the package root.
function normalise(path: string): string {
  const out: string[] = [];
  for (const segment of path.split('/')) {
    if (segment === '..') out.pop();
    else if (segment !== '.' && segment !== '') out.push(segment);
  }
  return out.join('/');
}

export function resolveTarget(owner: string, target: string): string {
  const decoded = safeDecode(target);
  return normalise(decoded.startsWith('/') ? decoded : folderOf(owner) + decoded);
}

function safeDecode(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

const relationshipsPart = (owner: string) => `${folderOf(owner)}_rels/${owner.slice(folderOf(owner).length)}.rels`;

// A workbook package read member by member, each at most once, within the analysis's limits.
export class WorkbookPackage {
  private readonly members = new Map<string, CentralEntry>();
  private inflated = 0;

  constructor(
    private readonly bytes: Uint8Array,
    private readonly limits = FIDELITY_LIMITS,
  ) {
    if (bytes.length > limits.packageBytes) throw new Error(FIDELITY_TEXTS.packageTooLarge);
    if (isCompoundFile(bytes)) throw new Error(FIDELITY_TEXTS.encrypted);
    try {
      guardOfficePackage(bytes, { entries: limits.members, member: Math.min(OFFICE_ZIP_LIMITS.member, limits.totalBytes), total: limits.totalBytes });
    } catch (error) {
      const text = (error as Error).message;
      if (text === TOO_MANY_ENTRIES) throw new Error(FIDELITY_TEXTS.tooManyEntries);
      if (text === EXPANDS_TOO_FAR) throw new Error(FIDELITY_TEXTS.expands);
      throw error;
    }
    for (const entry of officeMembers(bytes, { entries: limits.members, member: 0, total: 0 })) {
      this.members.set(entry.name.replace(/^\/+/, ''), entry);
    }
  }

  has(part: string): boolean {
    return this.members.has(part);
  }

  memberNames(): string[] {
    return [...this.members.keys()];
  }

  // Hands the part's bytes to `sink` as they are inflated, counting them against the package's budget.
  stream(part: string, maxBytes: number, tooLarge: string, sink: (chunk: Uint8Array) => void): void {
    const entry = this.members.get(part)!;
    let produced = 0;
    inflateMember(this.bytes, entry, (chunk) => {
      produced += chunk.length;
      this.inflated += chunk.length;
      if (this.inflated > this.limits.totalBytes) throw new Error(FIDELITY_TEXTS.expands);
      if (produced > maxBytes) throw new Error(tooLarge);
      sink(chunk);
    });
  }

  // The part's text, or null when an optional part is absent.
  text(part: string, required = false): string | null {
    if (!this.has(part)) {
      if (required) throw new Error(FIDELITY_TEXTS.missingPart(part));
      return null;
    }
    const decoder = new Utf8Pieces();
    const tooLarge = FIDELITY_TEXTS.xmlTooLarge(part);
    let text = '';
    this.stream(part, this.limits.xmlChars * MAX_BYTES_PER_CHAR, tooLarge, (chunk) => {
      text += decoder.push(chunk);
      if (text.length > this.limits.xmlChars) throw new Error(tooLarge);
    });
    text += decoder.end();
    if (text.length > this.limits.xmlChars) throw new Error(tooLarge);
    return text;
  }

  xml(part: string, required = false, rootChildren = Infinity): XmlElement | null {
    const text = this.text(part, required);
    return text === null ? null : parseXmlTree(text, rootChildren);
  }

  binary(part: string): Uint8Array {
    if (!this.has(part)) throw new Error(FIDELITY_TEXTS.missingBinary(part));
    const chunks: Uint8Array[] = [];
    this.stream(part, this.limits.binaryBytes, FIDELITY_TEXTS.binaryTooLarge(part), (chunk) => chunks.push(chunk.slice()));
    const whole = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
    let at = 0;
    for (const chunk of chunks) {
      whole.set(chunk, at);
      at += chunk.length;
    }
    return whole;
  }

  relationships(owner: string): Relationship[] {
    const root = this.xml(relationshipsPart(owner));
    return (root?.children ?? [])
      .filter((each) => each.name === 'Relationship')
      .map((each) => {
        const external = each.attributes.TargetMode === 'External';
        const target = each.attributes.Target ?? '';
        return { id: each.attributes.Id ?? '', type: each.attributes.Type ?? '', target: external ? target : resolveTarget(owner, target), external };
      });
  }
}

export const relationshipOfType = (relationships: Relationship[], suffix: string): Relationship | undefined =>
  relationships.find((each) => !each.external && each.type.endsWith(suffix));

export const relationshipById = (relationships: Relationship[], id: string | undefined): Relationship | undefined =>
  id === undefined ? undefined : relationships.find((each) => each.id === id && !each.external);
