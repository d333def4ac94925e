import { strToU8, zipSync } from 'fflate';

// Workbook packages written from raw XML, so that tests can hold keys no writer would produce.
const NS = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const R_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const PACKAGE_RELS = 'http://schemas.openxmlformats.org/package/2006/relationships';

export interface WorkbookParts {
  // Sheet name -> rows of inline-string or number cells (null: no cell).
  sheets: [string, (string | number | null)[][]][];
  definedNames?: Record<string, string>;
  customProperties?: Record<string, string>;
}

const column = (index: number) => String.fromCharCode(65 + index);
const escape = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');

function sheetXml(rows: (string | number | null)[][]): string {
  const cells = rows.map(
    (row, r) =>
      `<row r="${r + 1}">${row
        .map((value, c) => (value === null ? '' : typeof value === 'number' ? `<c r="${column(c)}${r + 1}"><v>${value}</v></c>` : `<c r="${column(c)}${r + 1}" t="inlineStr"><is><t>${escape(value)}</t></is></c>`))
        .join('')}</row>`,
  );
  return `<?xml version="1.0"?><worksheet xmlns="${NS}"><sheetData>${cells.join('')}</sheetData></worksheet>`;
}

export function xlsx(parts: WorkbookParts): Uint8Array {
  const sheetEntries = parts.sheets.map(([name], index) => `<sheet name="${escape(name)}" sheetId="${index + 1}" r:id="rId${index + 1}"/>`).join('');
  const names = Object.entries(parts.definedNames ?? {}).map(([name, ref]) => `<definedName name="${name}">${ref}</definedName>`).join('');
  const custom = Object.entries(parts.customProperties ?? {})
    .map(([name, value], index) => `<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="${index + 2}" name="${name}"><vt:lpwstr>${escape(value)}</vt:lpwstr></property>`)
    .join('');
  const files: Record<string, string> = {
    '[Content_Types].xml': `<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>${parts.sheets.map((_, i) => `<Override PartName="/xl/worksheets/sheet${i + 1}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>`).join('')}<Override PartName="/docProps/custom.xml" ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/></Types>`,
    '_rels/.rels': `<?xml version="1.0"?><Relationships xmlns="${PACKAGE_RELS}"><Relationship Id="rId1" Type="${R_NS}/officeDocument" Target="xl/workbook.xml"/><Relationship Id="rId2" Type="${R_NS}/custom-properties" Target="docProps/custom.xml"/></Relationships>`,
    'docProps/custom.xml': `<?xml version="1.0"?><Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">${custom}</Properties>`,
    'xl/workbook.xml': `<?xml version="1.0"?><workbook xmlns="${NS}" xmlns:r="${R_NS}"><sheets>${sheetEntries}</sheets>${names ? `<definedNames>${names}</definedNames>` : ''}</workbook>`,
    'xl/_rels/workbook.xml.rels': `<?xml version="1.0"?><Relationships xmlns="${PACKAGE_RELS}">${parts.sheets.map((_, i) => `<Relationship Id="rId${i + 1}" Type="${R_NS}/worksheet" Target="worksheets/sheet${i + 1}.xml"/>`).join('')}</Relationships>`,
  };
  parts.sheets.forEach(([, rows], index) => (files[`xl/worksheets/sheet${index + 1}.xml`] = sheetXml(rows)));
  return zipSync(Object.fromEntries(Object.entries(files).map(([name, text]) => [name, strToU8(text)])));
}

// XML spreadsheet text whose unclosed tags the bundled reader scans again and again: its time
// grows with the square of the length (about 16 s for 80,000 tags here).
export const slowSpreadsheetXml = (tags: number) =>
  '<?xml version="1.0"?><Workbook xmlns="urn:schemas-microsoft-com:office:spreadsheet">' + '<x '.repeat(tags);
