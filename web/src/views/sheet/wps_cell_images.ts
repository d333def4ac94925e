// Pictures placed in cells by the WPS spreadsheet: cellimages.xml names each picture, and a
// cell shows one through a DISPIMG formula. A legacy workbook keeps the same package in its
// "ETCellImageData" stream.
import { guardOfficePackage, officeMembers, type CentralEntry } from '../../workers/office_zip_guard';
import { compoundStream, isCompoundFile, readCompoundFile } from '../compound_file';
import { resolveTarget } from './fidelity/workbook_package';
import { descendants, parseXmlTree } from './fidelity/xml_tree';
import { memberBytes } from './workbook_package_members';

export interface CellImage {
  bytes: Uint8Array;
  mime: string;
}

const MIME: Record<string, string> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', webp: 'image/webp', bmp: 'image/bmp' };
const CELL_IMAGES = 'xl/cellimages.xml';

export const imageMime = (name: string) => MIME[name.slice(name.lastIndexOf('.') + 1).toLowerCase()] ?? 'application/octet-stream';

// Picture name to picture; empty when the workbook has none. The package must have passed the ZIP guard.
export function findCellImages(workbookBytes: Uint8Array): Map<string, CellImage> {
  if (isCompoundFile(workbookBytes)) {
    const container = readCompoundFile(workbookBytes);
    const inner = container ? compoundStream(container, 'ETCellImageData') : null;
    if (!inner) return new Map();
    guardOfficePackage(inner);
    return findCellImages(inner);
  }
  const entries = officeMembers(workbookBytes);
  const byName = (name: string) => entries.find((entry) => entry.name === name) ?? entries.find((entry) => entry.name.toLowerCase() === name.toLowerCase());
  const xml = byName(CELL_IMAGES);
  const rels = byName('xl/_rels/cellimages.xml.rels');
  const images = new Map<string, CellImage>();
  if (!xml || !rels) return images;
  const text = (entry: CentralEntry) => new TextDecoder().decode(memberBytes(workbookBytes, entry));
  const targets = new Map<string, string>();
  for (const relation of descendants(parseXmlTree(text(rels)), 'Relationship')) {
    const { Id: id, Target: target } = relation.attributes;
    if (id !== undefined && target !== undefined) targets.set(id, resolveTarget(CELL_IMAGES, target));
  }
  for (const picture of descendants(parseXmlTree(text(xml)), 'pic')) {
    const name = descendants(picture, 'cNvPr')[0]?.attributes.name;
    const embed = descendants(picture, 'blip')[0]?.attributes.embed;
    const target = embed === undefined ? undefined : targets.get(embed);
    const member = target === undefined ? undefined : byName(target);
    if (name === undefined || images.has(name) || !member) continue;
    images.set(name, { bytes: memberBytes(workbookBytes, member), mime: imageMime(member.name) });
  }
  return images;
}

// Pictures in the media folder, in natural order: shown below a sheet when no model places them.
export function mediaPictures(workbookBytes: Uint8Array): Array<{ name: string; image: CellImage }> {
  if (isCompoundFile(workbookBytes)) return [];
  return officeMembers(workbookBytes)
    .filter((entry) => /^xl\/media\/[^/]+\.(png|jpe?g|gif|webp|bmp)$/i.test(entry.name))
    .sort((a, b) => a.name.localeCompare(b.name, undefined, { numeric: true }))
    .map((entry) => ({ name: entry.name, image: { bytes: memberBytes(workbookBytes, entry), mime: imageMime(entry.name) } }));
}
