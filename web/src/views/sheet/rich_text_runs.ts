// A cell's rich text as the workbook reader keeps it (the runs' XML): each run's text with its
// font as CSS. Null when the cell holds no runs or they cannot be read.
import { cssColour, cssFontName } from './sheet_cell_css';
import { child, childrenNamed, parseXmlTree, type XmlElement } from './fidelity/xml_tree';

export interface TextRun {
  text: string;
  css: string;
}

function runCss(properties: XmlElement | undefined): string {
  if (!properties) return '';
  const has = (name: string) => {
    const element = child(properties, name);
    return element !== undefined && element.attributes.val !== '0' && element.attributes.val !== 'false' && element.attributes.val !== 'none';
  };
  const out: string[] = [];
  if (has('b')) out.push('font-weight:600');
  if (has('i')) out.push('font-style:italic');
  const lines = [has('strike') ? 'line-through' : '', has('u') ? 'underline' : ''].filter(Boolean);
  if (lines.length > 0) out.push(`text-decoration:${lines.join(' ')}`);
  const colour = cssColour({ rgb: child(properties, 'color')?.attributes.rgb });
  if (colour) out.push(`color:${colour}`);
  const size = Number(child(properties, 'sz')?.attributes.val);
  if (Number.isFinite(size) && size > 0) out.push(`font-size:${Math.round(size)}pt`);
  const font = child(properties, 'rFont')?.attributes.val;
  if (font?.trim()) out.push(`font-family:${cssFontName(font)}`);
  return out.join(';');
}

export function richTextRuns(xml: unknown): TextRun[] | null {
  if (typeof xml !== 'string' || !/<(\w+:)?r[\s>]/.test(xml)) return null;
  try {
    const runs = childrenNamed(parseXmlTree(`<is>${xml}</is>`), 'r');
    return runs.length === 0 ? null : runs.map((run) => ({ text: child(run, 't')?.text ?? '', css: runCss(child(run, 'rPr')) }));
  } catch {
    return null;
  }
}
