import { strFromU8, unzipSync, zipSync } from 'fflate';
import * as XLSX from 'xlsx-js-style';
import { quartersPng } from './quarters_png';
import { relationshipsXml, stylesXml, xlsx, xlsxMembers, type XlsxParts } from './xlsx_files';

// Workbooks for the sheet view, written from raw XML at test time.

const WPS_NS =
  'xmlns:etc="http://www.wps.cn/officeDocument/2017/etCustomData" xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" ' +
  'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"';

const inline = (address: string, text: string) => `<c r="${address}" t="inlineStr"><is><t>${text}</t></is></c>`;

const withMembers = (parts: XlsxParts, replace: (members: Record<string, Uint8Array>) => void) => {
  const members = xlsxMembers(parts);
  replace(members);
  return zipSync(members, { level: 1 });
};

// A frozen header, a javascript: link, a WPS cell picture of 400 × 300 px, a comment whose
// ref is "__proto__", a sheet named "__proto__" and a defined name "__proto__".
export function hostileWorkbook(): Uint8Array {
  const data =
    '<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/></sheetView></sheetViews>' +
    `<sheetData><row r="1">${inline('A1', 'Name')}${inline('B1', 'Link')}${inline('C1', 'Picture')}</row>` +
    `<row r="2">${inline('A2', 'Ada')}${inline('B2', 'click me')}<c r="C2" t="str"><f>_xlfn.DISPIMG("ID_CAT",1)</f><v>=DISPIMG("ID_CAT",1)</v></c></row>` +
    Array.from({ length: 60 }, (_, i) => `<row r="${i + 3}"><c r="A${i + 3}"><v>${i}</v></c></row>`).join('') +
    '</sheetData><hyperlinks><hyperlink ref="B2" r:id="rIdL"/></hyperlinks><legacyDrawing r:id="rIdV"/>';
  const parts: XlsxParts = {
    sheets: [
      { name: 'Data', xml: data, relationships: { rIdL: ['hyperlink', 'javascript:alert(1)', true], rIdC: ['comments', '../comments1.xml'], rIdV: ['vmlDrawing', '../drawings/vml1.vml'] } },
      { name: '__proto__', xml: `<sheetData><row r="1">${inline('A1', 'polluted')}</row></sheetData>` },
    ],
    members: {
      'xl/comments1.xml':
        '<comments xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><authors><author>x</author></authors><commentList>' +
        '<comment ref="A2" authorId="0"><text><t>a note</t></text></comment><comment ref="__proto__" authorId="0"><text><t>polluted</t></text></comment></commentList></comments>',
      'xl/drawings/vml1.vml': '<xml/>',
      'xl/cellimages.xml': `<etc:cellImages ${WPS_NS}><etc:cellImage><xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="ID_CAT"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed="rId1"/></xdr:blipFill></xdr:pic></etc:cellImage></etc:cellImages>`,
      'xl/_rels/cellimages.xml.rels': relationshipsXml({ rId1: ['image', 'media/image1.png'] }),
      'xl/media/image1.png': quartersPng(400, 300),
    },
  };
  return withMembers(parts, (members) => {
    const workbook = strFromU8(members['xl/workbook.xml']!);
    members['xl/workbook.xml'] = new TextEncoder().encode(workbook.replace('</sheets>', '</sheets><definedNames><definedName name="__proto__">Data!$A$1</definedName></definedNames>'));
  });
}

// `rows` rows of two cells; row 1 is a header; B3 holds a shared formula.
export function longWorkbook(rows: number): Uint8Array {
  const body = Array.from({ length: rows - 1 }, (_, i) => {
    const r = i + 2;
    const formula = r === 3 ? '<c r="B3"><f t="shared" ref="B3:B4" si="0">A3*2</f><v>2</v></c>' : r === 4 ? '<c r="B4"><f t="shared" si="0"/><v>4</v></c>' : '';
    return `<row r="${r}"><c r="A${r}"><v>${r}</v></c>${formula}</row>`;
  }).join('');
  return withMembers({ sheets: [{ name: 'Long', xml: `<sheetData><row r="1">${inline('A1', 'N')}${inline('B1', 'Twice')}</row>${body}</sheetData>` }], members: { 'docProps/app.xml': '<Properties/>' } }, () => undefined);
}

// What the fidelity overlay marks: no grid lines, a filtered header row A1:B1, validated C2:C3,
// an icon set over B2:B4 (1, 5, 9) and a red fill on B cells above 4.
export function overlayWorkbook(): Uint8Array {
  const number = (address: string, value: number) => `<c r="${address}"><v>${value}</v></c>`;
  const rows = [1, 5, 9].map((value, i) => `<row r="${i + 2}">${number(`A${i + 2}`, i)}${number(`B${i + 2}`, value)}${inline(`C${i + 2}`, 'pick')}</row>`).join('');
  const xml =
    '<sheetViews><sheetView workbookViewId="0" showGridLines="0"/></sheetViews>' +
    `<sheetData><row r="1">${inline('A1', 'Name')}${inline('B1', 'Score')}${inline('C1', 'Choice')}</row>${rows}</sheetData>` +
    '<autoFilter ref="A1:B4"/>' +
    '<conditionalFormatting sqref="B2:B4"><cfRule type="iconSet" priority="1"><iconSet><cfvo type="percent" val="0"/><cfvo type="percent" val="33"/><cfvo type="percent" val="67"/></iconSet></cfRule></conditionalFormatting>' +
    '<conditionalFormatting sqref="B2:B4"><cfRule type="cellIs" dxfId="0" priority="2" operator="greaterThan"><formula>4</formula></cfRule></conditionalFormatting>' +
    '<dataValidations count="1"><dataValidation type="list" sqref="C2:C3"><formula1>"yes,no"</formula1></dataValidation></dataValidations>';
  const styles = stylesXml(
    '<fonts count="1"><font/></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>' +
      '<borders count="1"><border/></borders><cellXfs count="1"><xf/></cellXfs>' +
      '<dxfs count="1"><dxf><fill><patternFill patternType="solid"><fgColor rgb="FFFF0000"/><bgColor rgb="FFFF0000"/></patternFill></fill></dxf></dxfs>',
  );
  return xlsx({ sheets: [{ name: 'Marks', xml }], styles });
}

export function legacyWorkbook(): Uint8Array {
  const workbook = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(workbook, XLSX.utils.aoa_to_sheet([['a', 'b'], [1, 2]]), 'S');
  return new Uint8Array(XLSX.write(workbook, { type: 'array', bookType: 'xls' }) as ArrayBuffer);
}

export const members = (bytes: Uint8Array) => unzipSync(bytes);
