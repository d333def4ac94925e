import { zipSync } from 'fflate';

// Word packages written from raw XML: the parts a document needs, plus whatever a test adds.

export const W_NS = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const R_NS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const REL_TYPE = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

export interface DocxParts {
  // The children of w:body.
  body: string;
  styles?: string;
  theme?: string;
  // Relationships of the document part: id → [type (last path segment), target, external].
  relationships?: Record<string, [string, string, boolean?]>;
  // More members, by name.
  members?: Record<string, string | Uint8Array>;
  // Every member stored as it is, as large packages with their media are.
  stored?: boolean;
}

const encode = (text: string) => new TextEncoder().encode(text);

export function documentXml(body: string): string {
  return `<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="${W_NS}" xmlns:r="${R_NS}"
  xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"
  xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"
  xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"
  xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><w:body>${body}</w:body></w:document>`;
}

export function docx(parts: DocxParts): Uint8Array {
  const relationships = { ...parts.relationships };
  if (parts.styles) relationships.rIdStyles = ['styles', 'styles.xml'];
  if (parts.theme) relationships.rIdTheme = ['theme', 'theme/theme1.xml'];
  const rels = Object.entries(relationships)
    .map(([id, [type, target, external]]) =>
      `<Relationship Id="${id}" Type="${REL_TYPE}/${type}" Target="${target}"${external ? ' TargetMode="External"' : ''}/>`)
    .join('');
  const members: Record<string, Uint8Array> = {
    '[Content_Types].xml': encode(`<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Default Extension="png" ContentType="image/png"/>
<Default Extension="html" ContentType="text/html"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>`),
    '_rels/.rels': encode(`<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="${REL_TYPE}/officeDocument" Target="word/document.xml"/></Relationships>`),
    'word/document.xml': encode(documentXml(parts.body)),
    'word/_rels/document.xml.rels': encode(`<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rels}</Relationships>`),
  };
  if (parts.styles) members['word/styles.xml'] = encode(`<?xml version="1.0" encoding="UTF-8"?><w:styles xmlns:w="${W_NS}">${parts.styles}</w:styles>`);
  if (parts.theme) members['word/theme/theme1.xml'] = encode(parts.theme);
  for (const [name, value] of Object.entries(parts.members ?? {})) members[name] = typeof value === 'string' ? encode(value) : value;
  return zipSync(members, { level: parts.stored ? 0 : 6 });
}

export const paragraph = (text: string, properties = '') =>
  `<w:p>${properties ? `<w:pPr>${properties}</w:pPr>` : ''}<w:r><w:t xml:space="preserve">${text}</w:t></w:r></w:p>`;

export function theme(options: { majorLatin?: string; minorLatin?: string; majorFonts?: Record<string, string>; ea?: string; colors?: Record<string, string> } = {}): string {
  const fonts = (latin: string, scripted: Record<string, string>) =>
    `<a:latin typeface="${latin}"/><a:ea typeface="${options.ea ?? ''}"/><a:cs typeface=""/>${Object.entries(scripted)
      .map(([script, face]) => `<a:font script="${script}" typeface="${face}"/>`)
      .join('')}`;
  const colors = Object.entries(options.colors ?? { dk1: '000000', accent1: '4472C4' })
    .map(([name, value]) => `<a:${name}><a:srgbClr val="${value}"/></a:${name}>`)
    .join('');
  return `<?xml version="1.0" encoding="UTF-8"?>
<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="T"><a:themeElements>
<a:clrScheme name="C">${colors}</a:clrScheme>
<a:fontScheme name="F"><a:majorFont>${fonts(options.majorLatin ?? 'Major Latin', options.majorFonts ?? {})}</a:majorFont>
<a:minorFont>${fonts(options.minorLatin ?? 'Minor Latin', {})}</a:minorFont></a:fontScheme>
</a:themeElements></a:theme>`;
}

// An anchored text box, square-wrapped to the right, filled and outlined, its text centred.
export function textBox(words: [string, string]): string {
  const run = (text: string) => `<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">${text}</w:t></w:r>`;
  return `<w:p><w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" behindDoc="0">
<wp:positionH relativeFrom="column"><wp:align>right</wp:align></wp:positionH><wp:extent cx="1270000" cy="635000"/>
<wp:wrapSquare wrapText="bothSides"/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">
<wps:wsp><wps:spPr><a:prstGeom prst="rect"/><a:solidFill><a:srgbClr val="FFEEAA"/></a:solidFill>
<a:ln w="12700"><a:solidFill><a:srgbClr val="336699"/></a:solidFill></a:ln></wps:spPr>
<wps:txbx><w:txbxContent><w:p><w:pPr><w:jc w:val="center"/></w:pPr>${run(words[0])}${run(words[1])}</w:p></w:txbxContent></wps:txbx>
<wps:bodyPr anchor="ctr"/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>`;
}
