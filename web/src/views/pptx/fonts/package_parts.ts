import { strFromU8, unzipSync } from 'fflate';
import { DebugLog } from '../../../debug/debug_log';
import { XmlScanner, scanXml, type XmlAttributes } from '../../sheet/fidelity/xml_scan';

// The presentation package read for its fonts and links: XML members and their relationships,
// without decompressing any other member until it is asked for.

export const MAX_XML_PART_BYTES = 33_554_432;

export interface PackageParts {
  // Sizes as stored (uncompressed) of every member.
  sizes: Map<string, number>;
  // The XML parts read by `openPackage`, by member name.
  xml: Map<string, string>;
  read(member: string): Uint8Array | null;
}

const isWantedXml = (name: string) => name.startsWith('ppt/') && /\.(?:xml|rels)$/i.test(name);

export function openPackage(bytes: Uint8Array, wanted: (name: string) => boolean = isWantedXml): PackageParts {
  const sizes = new Map<string, number>();
  const members = unzipSync(bytes, {
    filter: (file) => {
      sizes.set(file.name, file.originalSize);
      if (!wanted(file.name)) return false;
      if (file.originalSize <= MAX_XML_PART_BYTES) return true;
      DebugLog('pptx XML part too large, not read:', file.name);
      return false;
    },
  });
  const xml = new Map(Object.entries(members).map(([name, data]) => [name, strFromU8(data)]));
  return {
    sizes,
    xml,
    read: (member) => (sizes.has(member) ? (unzipSync(bytes, { filter: (file) => file.name === member })[member] ?? null) : null),
  };
}

// Every element of a part as its local name and attributes, in document order, with its parent chain.
export function eachElement(text: string, visit: (name: string, attributes: XmlAttributes, ancestors: readonly string[]) => void): void {
  const ancestors: string[] = [];
  scanXml(() => {
    const scanner = new XmlScanner({
      open(name, attributes) {
        visit(name, attributes, ancestors);
        ancestors.push(name);
      },
      close: () => void ancestors.pop(),
      text: () => undefined,
    });
    scanner.feed(text);
    scanner.end();
  });
}

// The relationships part of a member: "ppt/slides/slide1.xml" -> "ppt/slides/_rels/slide1.xml.rels".
export function relationshipsPart(member: string): string {
  const cut = member.lastIndexOf('/');
  return `${member.slice(0, cut + 1)}_rels/${member.slice(cut + 1)}.rels`;
}

// The member a relationships part describes, or null for the package's own.
export function sourceOfRelationships(rels: string): string | null {
  const match = /^(.*?)_rels\/([^/]+)\.rels$/.exec(rels);
  return match ? match[1]! + match[2]! : null;
}

// A target resolved against the folder of its source part; a leading "/" starts at the root.
export function resolveTarget(source: string, target: string): string {
  const base = target.startsWith('/') ? [] : source.split('/').slice(0, -1);
  for (const segment of target.split('/')) {
    if (segment === '..') base.pop();
    else if (segment !== '.' && segment !== '') base.push(segment);
  }
  return base.join('/');
}

export interface Relationship {
  id: string;
  type: string;
  target: string;
  external: boolean;
}

export function readRelationships(text: string): Relationship[] {
  const found: Relationship[] = [];
  eachElement(text, (name, attributes) => {
    if (name !== 'Relationship' || !attributes.Id) return;
    found.push({ id: attributes.Id, type: attributes.Type ?? '', target: attributes.Target ?? '', external: attributes.TargetMode === 'External' });
  });
  return found;
}

// A relationships part that does not parse names nothing.
export function relationshipsOrNone(member: string, text: string): Relationship[] {
  try {
    return readRelationships(text);
  } catch (error) {
    DebugLog('pptx relationships unreadable:', member, String(error));
    return [];
  }
}

export interface HyperlinkRelationship {
  sourcePart: string;
  relationshipId: string;
  target: string;
}

// The external hyperlinks of every XML part under ppt/.
export function readHyperlinkRelationships(parts: PackageParts): HyperlinkRelationship[] {
  const links: HyperlinkRelationship[] = [];
  for (const [member, text] of parts.xml) {
    const sourcePart = sourceOfRelationships(member);
    if (!sourcePart?.startsWith('ppt/') || !/\.xml$/i.test(sourcePart)) continue;
    for (const relationship of relationshipsOrNone(member, text))
      if (relationship.external && relationship.type.endsWith('/hyperlink')) links.push({ sourcePart, relationshipId: relationship.id, target: relationship.target });
  }
  return links;
}
