import { zipSync } from 'fflate';

// Workbook packages written from raw XML: the parts a workbook needs, plus whatever a test adds.

const MAIN_NS = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const R_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const REL_TYPE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
export const DRAWING_NS =
  'xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" ' +
  `xmlns:r="${R_NS}" xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"`;

// Relationships of one part: id → [type (last path segment), target, external].
export type Relationships = Record<string, [string, string, boolean?]>;

export interface SheetParts {
  name: string;
  // The children of worksheet.
  xml: string;
  state?: string;
  relationships?: Relationships;
}

export interface XlsxParts {
  sheets: SheetParts[];
  styles?: string;
  theme?: string;
  sharedStrings?: string[];
  activeTab?: number;
  // More members, by name.
  members?: Record<string, string | Uint8Array>;
}

const encode = (text: string) => new TextEncoder().encode(text);

export const relationshipsXml = (relationships: Relationships) =>
  `<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${Object.entries(relationships)
    .map(([id, [type, target, external]]) => `<Relationship Id="${id}" Type="${REL_TYPE}/${type}" Target="${target}"${external ? ' TargetMode="External"' : ''}/>`)
    .join('')}</Relationships>`;

export const stylesXml = (inner: string) => `<styleSheet xmlns="${MAIN_NS}">${inner}</styleSheet>`;

export const themeXml = (accents: string[]) =>
  `<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><a:themeElements><a:clrScheme name="t">
  <a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>
  ${accents.map((hex, i) => `<a:accent${i + 1}><a:srgbClr val="${hex}"/></a:accent${i + 1}>`).join('')}
  </a:clrScheme></a:themeElements></a:theme>`;

export function xlsxMembers(parts: XlsxParts): Record<string, Uint8Array> {
  const workbookRelationships: Relationships = {};
  parts.sheets.forEach((_, i) => (workbookRelationships[`rId${i + 1}`] = ['worksheet', `worksheets/sheet${i + 1}.xml`]));
  if (parts.styles) workbookRelationships.rIdStyles = ['styles', 'styles.xml'];
  if (parts.theme) workbookRelationships.rIdTheme = ['theme', 'theme/theme1.xml'];
  if (parts.sharedStrings) workbookRelationships.rIdStrings = ['sharedStrings', 'sharedStrings.xml'];
  const sheets = parts.sheets
    .map((sheet, i) => `<sheet name="${sheet.name}" sheetId="${i + 1}" r:id="rId${i + 1}"${sheet.state ? ` state="${sheet.state}"` : ''}/>`)
    .join('');
  const members: Record<string, Uint8Array> = {
    '[Content_Types].xml': encode('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'),
    '_rels/.rels': encode(relationshipsXml({ rId1: ['officeDocument', 'xl/workbook.xml'] })),
    'xl/workbook.xml': encode(
      `<workbook xmlns="${MAIN_NS}" xmlns:r="${R_NS}"><bookViews><workbookView activeTab="${parts.activeTab ?? 0}"/></bookViews><sheets>${sheets}</sheets></workbook>`,
    ),
    'xl/_rels/workbook.xml.rels': encode(relationshipsXml(workbookRelationships)),
  };
  parts.sheets.forEach((sheet, i) => {
    members[`xl/worksheets/sheet${i + 1}.xml`] = encode(`<worksheet xmlns="${MAIN_NS}" xmlns:r="${R_NS}">${sheet.xml}</worksheet>`);
    if (sheet.relationships) members[`xl/worksheets/_rels/sheet${i + 1}.xml.rels`] = encode(relationshipsXml(sheet.relationships));
  });
  if (parts.styles) members['xl/styles.xml'] = encode(parts.styles);
  if (parts.theme) members['xl/theme/theme1.xml'] = encode(parts.theme);
  if (parts.sharedStrings) {
    members['xl/sharedStrings.xml'] = encode(`<sst xmlns="${MAIN_NS}">${parts.sharedStrings.map((text) => `<si><t>${text}</t></si>`).join('')}</sst>`);
  }
  for (const [name, value] of Object.entries(parts.members ?? {})) members[name] = typeof value === 'string' ? encode(value) : value;
  return members;
}

export const xlsx = (parts: XlsxParts): Uint8Array => zipSync(xlsxMembers(parts), { level: 1 });

// sheetData rows from a grid: each cell is [address, attributes, value xml].
export const sheetData = (cells: [string, string, string?][]) => {
  const rows = new Map<number, string[]>();
  for (const [address, attributes, value] of cells) {
    const row = Number(/\d+/.exec(address)![0]);
    rows.set(row, [...(rows.get(row) ?? []), `<c r="${address}" ${attributes}>${value ?? ''}</c>`]);
  }
  return `<sheetData>${[...rows].sort(([a], [b]) => a - b).map(([row, cells]) => `<row r="${row}">${cells.join('')}</row>`).join('')}</sheetData>`;
};

// Numbers in one column from row 1 down, as sheetData.
export const numberColumn = (column: string, values: number[]) =>
  sheetData(values.map((value, i) => [`${column}${i + 1}`, '', `<v>${value}</v>`]));

// A drawing part with the given anchors and its relationships.
export const drawingXml = (anchors: string) => `<xdr:wsDr ${DRAWING_NS}>${anchors}</xdr:wsDr>`;

export const marker = (tag: 'from' | 'to', col: number, row: number, colOff = 0, rowOff = 0) =>
  `<xdr:${tag}><xdr:col>${col}</xdr:col><xdr:colOff>${colOff}</xdr:colOff><xdr:row>${row}</xdr:row><xdr:rowOff>${rowOff}</xdr:rowOff></xdr:${tag}>`;

export const pictureXml = (rid: string, name = 'Picture') =>
  `<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="${name}"/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed="${rid}"/></xdr:blipFill></xdr:pic>`;

export const twoCellAnchor = (from: [number, number, number?, number?], to: [number, number], content = '') =>
  `<xdr:twoCellAnchor>${marker('from', ...from)}${marker('to', ...to)}${content}<xdr:clientData/></xdr:twoCellAnchor>`;

// A tiny stand-in for picture bytes: only the member's extension matters to the analysis.
export const PICTURE_BYTES = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 1, 2, 3, 4]);

// A sheet with one drawing part holding `anchors`, the drawing's relationships given.
export function sheetWithDrawing(anchors: string, drawingRelationships: Relationships, sheetXml = '<sheetData/>'): Pick<XlsxParts, 'sheets' | 'members'> {
  return {
    sheets: [{ name: 'Sheet1', xml: `${sheetXml}<drawing r:id="rIdD"/>`, relationships: { rIdD: ['drawing', '../drawings/drawing1.xml'] } }],
    members: {
      'xl/drawings/drawing1.xml': drawingXml(anchors),
      'xl/drawings/_rels/drawing1.xml.rels': relationshipsXml(drawingRelationships),
    },
  };
}
