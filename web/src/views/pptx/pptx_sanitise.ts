import { strFromU8, strToU8, unzipSync, zipSync, type Zippable } from 'fflate';
import { metafilesToConvert, type ConvertMetafiles, type Metafile } from './metafile_pictures';

// Prepares a package for drawing: content types of parts that are gone make the drawing
// library stop, and it cannot show EMF pictures. Never fails: on any trouble the original
// bytes are drawn.

export interface SanitiseReport {
  bytes: Uint8Array;
  // The first XML member that does not parse: the drawing library would loop on it forever.
  malformed: string | null;
  removedOverrides: number;
  // Old member name to new member name.
  converted: Map<string, string>;
}

const CONTENT_TYPES = '[Content_Types].xml';
const OVERRIDE = /<Override\b[^>]*?(?:\/>|>[\s\S]*?<\/Override\s*>)/g;
const RELATIONSHIP = /<Relationship\b[^>]*?\/?>/g;
const PNG_DEFAULT = /<Default\b[^>]*\bExtension\s*=\s*["']png["']/i;
const URI_SCHEME = /^[a-z][a-z0-9+.-]*:/i;

function attribute(element: string, name: string): string | null {
  const match = new RegExp(`\\s${name}\\s*=\\s*(?:"([^"]*)"|'([^']*)')`).exec(element);
  return match ? (match[1] ?? match[2]!) : null;
}

function setAttribute(element: string, name: string, value: string): string {
  return element.replace(new RegExp(`(\\s${name}\\s*=\\s*)(?:"[^"]*"|'[^']*')`), (_, lead: string) => `${lead}"${value}"`);
}

const lower = (name: string) => name.toLowerCase();

function withoutStaleOverrides(types: string, present: Set<string>): { text: string; removed: number } {
  let removed = 0;
  const text = types.replace(OVERRIDE, (element) => {
    const part = attribute(element, 'PartName');
    if (part === null || present.has(lower(part.replace(/^\/+/, '')))) return element;
    removed++;
    return '';
  });
  return { text, removed };
}


// The name a converted picture takes: its own with .png, or .tiru-n.png when that is taken.
function pngName(name: string, taken: Set<string>): string {
  const stem = name.replace(/\.[^./]*$/, '');
  let candidate = `${stem}.png`;
  for (let n = 1; taken.has(lower(candidate)); n++) candidate = `${stem}.tiru-${n}.png`;
  return candidate;
}

// "a/b/../c/./d" as "a/c/d"; null when it climbs above the root.
function normalisedPath(path: string): string | null {
  const out: string[] = [];
  for (const segment of path.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') {
      if (out.length === 0) return null;
      out.pop();
    } else out.push(segment);
  }
  return out.join('/');
}

// The folder of the part a relationships member describes: "ppt/slides/_rels/slide1.xml.rels"
// speaks for "ppt/slides/slide1.xml".
function sourceFolder(relsName: string): string {
  const at = relsName.lastIndexOf('_rels/');
  return at < 0 ? '' : relsName.slice(0, at);
}

function relativePath(fromFolder: string, to: string): string {
  const from = fromFolder.split('/').filter(Boolean);
  const target = to.split('/');
  let shared = 0;
  while (shared < from.length && shared < target.length - 1 && from[shared] === target[shared]) shared++;
  return [...from.slice(shared).map(() => '..'), ...target.slice(shared)].join('/');
}

function retargeted(rels: string, folder: string, converted: Map<string, string>): string {
  return rels.replace(RELATIONSHIP, (element) => {
    const target = attribute(element, 'Target');
    if (target === null || attribute(element, 'TargetMode') === 'External' || URI_SCHEME.test(target)) return element;
    const resolved = normalisedPath(target.startsWith('/') ? target : folder + target);
    const renamed = resolved === null ? undefined : converted.get(resolved);
    return renamed === undefined ? element : setAttribute(element, 'Target', relativePath(folder, renamed));
  });
}

async function convertPictures(members: Record<string, Uint8Array>, convert: ConvertMetafiles): Promise<Map<string, string>> {
  const chosen: Metafile[] = metafilesToConvert(Object.keys(members), (name) => members[name]!.length).map((name) => ({ name, bytes: members[name]! }));
  if (chosen.length === 0) return new Map();
  const pictures = await convert(chosen);
  const taken = new Set(Object.keys(members).map(lower));
  const renamed = new Map<string, string>();
  for (const { name } of chosen) {
    const png = pictures.get(name);
    if (!png) continue;
    const next = pngName(name, taken);
    taken.add(lower(next));
    renamed.set(name, next);
  }
  for (const [name, next] of renamed) {
    members[next] = pictures.get(name)!;
    delete members[name];
  }
  return renamed;
}

// Whether a member's text is well-formed XML; the page asks its own parser.
export type XmlCheck = (text: string) => boolean;

export const browserXmlCheck: XmlCheck = (text) =>
  new DOMParser().parseFromString(text, 'application/xml').getElementsByTagName('parsererror').length === 0;

const isXml = (name: string) => /\.(xml|rels)$/i.test(name);

async function sanitise(bytes: Uint8Array, convert: ConvertMetafiles, wellFormed: XmlCheck): Promise<SanitiseReport> {
  const members = unzipSync(bytes);
  const malformed = Object.keys(members).find((name) => isXml(name) && !wellFormed(strFromU8(members[name]!))) ?? null;
  const unchanged = { bytes, malformed, removedOverrides: 0, converted: new Map<string, string>() };
  if (malformed !== null) return unchanged;
  if (!(CONTENT_TYPES in members)) return unchanged;
  const converted = await convertPictures(members, convert);
  // After the conversion, so that the entries of converted pictures go too.
  const overrides = withoutStaleOverrides(strFromU8(members[CONTENT_TYPES]!), new Set(Object.keys(members).map(lower)));
  if (overrides.removed === 0 && converted.size === 0) return unchanged;
  let types = overrides.text;
  if (converted.size > 0) {
    for (const name of Object.keys(members)) {
      if (name.endsWith('.rels')) members[name] = strToU8(retargeted(strFromU8(members[name]!), sourceFolder(name), converted));
    }
    if (!PNG_DEFAULT.test(types)) types = types.replace(/<\/Types\s*>/, '<Default Extension="png" ContentType="image/png"/>$&');
  }
  members[CONTENT_TYPES] = strToU8(types);
  const stored: Zippable = {};
  for (const [name, data] of Object.entries(members)) stored[name] = [data, { level: 0 }];
  return { bytes: zipSync(stored), malformed: null, removedOverrides: overrides.removed, converted };
}

export async function sanitisePackage(bytes: Uint8Array, convert: ConvertMetafiles, wellFormed: XmlCheck = browserXmlCheck): Promise<SanitiseReport> {
  try {
    return await sanitise(bytes, convert, wellFormed);
  } catch {
    return { bytes, malformed: null, removedOverrides: 0, converted: new Map() };
  }
}
