// The workbook-level parts a cell patch touches: which part holds each sheet, the calculation
// settings, and the calculation chain that a replaced formula makes stale.
import { resolveTarget } from './fidelity/workbook_package';
import { decodeEntities } from './fidelity/xml_scan';
import { descendants, parseXmlTree } from './fidelity/xml_tree';
import { attributesOf, elementEnd, localName, nextTag, prefixOf, type TextTag } from './xml_text_tags';

export const WORKBOOK_PART = 'xl/workbook.xml';
export const WORKBOOK_RELS = 'xl/_rels/workbook.xml.rels';
export const CONTENT_TYPES = '[Content_Types].xml';

// Sheet name to its part, for internal targets.
export function sheetParts(workbookXml: string, relsXml: string): Map<string, string> {
  const targets = new Map<string, string>();
  for (const relation of descendants(parseXmlTree(relsXml), 'Relationship')) {
    const { Id: id, Target: target, TargetMode: mode } = relation.attributes;
    if (id !== undefined && target !== undefined && mode !== 'External') targets.set(id, resolveTarget(WORKBOOK_PART, target));
  }
  const parts = new Map<string, string>();
  for (const sheet of descendants(parseXmlTree(workbookXml), 'sheet')) {
    const { name, id } = sheet.attributes;
    const part = id === undefined ? undefined : targets.get(id);
    if (name !== undefined && part !== undefined && !parts.has(name)) parts.set(name, part);
  }
  return parts;
}

function findTag(xml: string, test: (tag: TextTag) => boolean): TextTag | null {
  for (let tag = nextTag(xml, 0); tag; tag = nextTag(xml, tag.end)) if (!tag.closing && test(tag)) return tag;
  return null;
}

// Elements that follow calcPr in a workbook, so a new calcPr goes before the first of them.
const AFTER_CALC_PR = new Set(['oleSize', 'customWorkbookViews', 'pivotCaches', 'smartTagPr', 'smartTagTypes', 'webPublishing', 'fileRecoveryPr', 'webPublishObjects', 'extLst']);

// Formulas that read edited cells are recomputed when the workbook is next opened.
export function withFullCalcOnLoad(workbookXml: string): string {
  const calcPr = findTag(workbookXml, (tag) => localName(tag.name) === 'calcPr');
  if (calcPr) {
    const attributes = calcPr.attributes.replace(/\s+fullCalcOnLoad\s*=\s*("[^"]*"|'[^']*')/, '').replace(/\s+$/, '');
    const tag = `<${calcPr.name}${attributes} fullCalcOnLoad="1"${calcPr.selfClosing ? '/' : ''}>`;
    return workbookXml.slice(0, calcPr.start) + tag + workbookXml.slice(calcPr.end);
  }
  const root = findTag(workbookXml, (tag) => localName(tag.name) === 'workbook');
  if (!root || root.selfClosing) throw new Error('workbook part has no content');
  const before = findTag(workbookXml, (tag) => AFTER_CALC_PR.has(localName(tag.name)));
  const at = before ? before.start : workbookXml.lastIndexOf(`</${root.name}>`);
  if (at < 0) throw new Error('workbook part is not closed');
  return `${workbookXml.slice(0, at)}<${prefixOf(root.name)}calcPr fullCalcOnLoad="1"/>${workbookXml.slice(at)}`;
}

// The part without its first element that `test` picks; the part unchanged when none does.
function withoutElement(xml: string, test: (tag: TextTag) => boolean): string {
  const tag = findTag(xml, test);
  return tag ? xml.slice(0, tag.start) + xml.slice(elementEnd(xml, tag)) : xml;
}

export interface CalcChainRemoval {
  // The chain's member, to be dropped.
  part: string;
  rels: string;
  contentTypes: string | null;
}

// Removes the chain's relationship and its content-type override; the caller drops the member.
export function withoutCalcChain(relsXml: string, contentTypesXml: string | null): CalcChainRemoval {
  let part: string | null = null;
  const isChain = (tag: TextTag) => {
    if (localName(tag.name) !== 'Relationship') return false;
    const attributes = attributesOf(tag.attributes);
    if (!decodeEntities(attributes.get('Type') ?? '').endsWith('/calcChain')) return false;
    part = resolveTarget(WORKBOOK_PART, decodeEntities(attributes.get('Target') ?? 'calcChain.xml'));
    return true;
  };
  const rels = withoutElement(relsXml, isChain);
  const chain = part ?? 'xl/calcChain.xml';
  const override = `/${chain}`;
  const contentTypes =
    contentTypesXml === null
      ? null
      : withoutElement(contentTypesXml, (tag) => localName(tag.name) === 'Override' && decodeEntities(attributesOf(tag.attributes).get('PartName') ?? '') === override);
  return { part: chain, rels, contentTypes };
}
