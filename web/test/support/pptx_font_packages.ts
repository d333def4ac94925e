import { strFromU8, strToU8, unzipSync, zipSync, type Zippable } from 'fflate';

// Presentation packages reduced to what embedded fonts need: presentation.xml naming the fonts,
// its relationships and the font members.

export interface EmbeddedEntry {
  family: string;
  // Variant element name -> package member (relative to ppt/, as a relationship target).
  variants: Record<string, string>;
}

const P = 'http://schemas.openxmlformats.org/presentationml/2006/main';
const R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

export function fontPackage(entries: EmbeddedEntry[], members: Record<string, Uint8Array>): Uint8Array {
  let id = 0;
  const rels: string[] = [];
  const fonts = entries.map(({ family, variants }) => {
    const children = Object.entries(variants).map(([variant, target]) => {
      rels.push(`<Relationship Id="rIdF${++id}" Type="${R}/font" Target="${target}"/>`);
      return `<p:${variant} r:id="rIdF${id}"/>`;
    });
    return `<p:embeddedFont><p:font typeface="${family}" pitchFamily="34"/>${children.join('')}</p:embeddedFont>`;
  });
  const files: Zippable = {
    'ppt/presentation.xml': strToU8(`<?xml version="1.0"?><p:presentation xmlns:p="${P}" xmlns:r="${R}"><p:embeddedFontLst>${fonts.join('')}</p:embeddedFontLst></p:presentation>`),
    'ppt/_rels/presentation.xml.rels': strToU8(`<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${rels.join('')}</Relationships>`),
  };
  for (const [name, data] of Object.entries(members)) files[name] = data;
  // Stored, not deflated: the size-limit fixtures are tens of MiB.
  return zipSync(files, { level: 0 });
}

// A drawn deck with fonts embedded: each entry's regular face as `ppt/fonts/fontN.fntdata`.
export function withEmbeddedFonts(pptx: Uint8Array, fonts: Array<{ family: string; eot: Uint8Array }>): Uint8Array {
  const members = unzipSync(pptx);
  const text = (name: string) => strFromU8(members[name]!);
  const list = fonts.map(({ family }, i) => `<p:embeddedFont><p:font typeface="${family}"/><p:regular r:id="rIdEmbedded${i}"/></p:embeddedFont>`).join('');
  const presentation = text('ppt/presentation.xml').replace(/(<p:notesSz\b[^>]*\/>)/, `$1<p:embeddedFontLst>${list}</p:embeddedFontLst>`);
  const relationships = fonts.map((_, i) => `<Relationship Id="rIdEmbedded${i}" Type="${R}/font" Target="fonts/font${i}.fntdata"/>`).join('');
  const rels = text('ppt/_rels/presentation.xml.rels').replace('</Relationships>', `${relationships}</Relationships>`);
  const types = text('[Content_Types].xml').replace('<Default ', '<Default Extension="fntdata" ContentType="application/x-fontdata"/><Default ');
  const out: Zippable = { ...members, 'ppt/presentation.xml': strToU8(presentation), 'ppt/_rels/presentation.xml.rels': strToU8(rels), '[Content_Types].xml': strToU8(types) };
  fonts.forEach(({ eot }, i) => (out[`ppt/fonts/font${i}.fntdata`] = eot));
  return zipSync(out);
}
