import { strToU8, zipSync } from 'fflate';
import { expect, test } from 'vitest';
import { readInventory } from '../../../../src/views/pptx/fonts/package_inventory';
import { openPackage } from '../../../../src/views/pptx/fonts/package_parts';
import { singleBitmapEmf, solidBitmap } from '../../../support/emf_files';

const NS = 'xmlns:a="a" xmlns:p="p" xmlns:r="r"';
const slide = (body: string) => `<p:sld ${NS}><p:cSld><p:spTree>${body}</p:spTree></p:cSld></p:sld>`;
const shape = (inner: string, spPr = '') => `<p:sp><p:spPr>${spPr}</p:spPr><p:txBody><a:bodyPr vert="vert" numCol="2"/><a:lstStyle/>${inner}</p:txBody></p:sp>`;

function inventoryOf(members: Record<string, string>) {
  return readInventory(openPackage(zipSync(Object.fromEntries(Object.entries(members).map(([name, text]) => [name, strToU8(text)])))));
}

test('typefaces, text elements and attributes, and features with their support', () => {
  const inventory = inventoryOf({
    'ppt/slides/slide1.xml': slide(
      shape(
        '<a:p><a:pPr algn="just" marL="10"><a:lnSpc><a:spcPts val="2400"/></a:lnSpc><a:buAutoNum type="arabicPeriod"/></a:pPr><a:r><a:rPr lang="de-DE" u="words"><a:latin typeface="Zeta Sans"/><a:ea typeface="+mn-ea"/><a:gradFill/></a:rPr><a:t>x</a:t></a:r><a:fld type="slidenum"><a:t>1</a:t></a:fld></a:p>' +
          '<a:p><a:pPr><a:buAutoNum type="hebrew2Minus"/></a:pPr><a:r><a:rPr><a:cs typeface="Alpha"/><a:solidFill><a:srgbClr val="000000"><a:alpha val="5000"/></a:srgbClr></a:solidFill></a:rPr><a:t>y</a:t></a:r></a:p>',
        '<a:effectLst><a:outerShdw/><a:reflection/></a:effectLst><a:scene3d/>',
      ) + '<p:pic><p:blipFill><a:blip r:embed="rId5"/></p:blipFill></p:pic>',
    ),
    'ppt/slides/_rels/slide1.xml.rels': '<Relationships><Relationship Id="rId5" Type="image" Target="../media/image1.EMF"/></Relationships>',
    // A theme's 3D and colour features do not count; its fonts do.
    'ppt/theme/theme1.xml': `<a:theme ${NS}><a:fontScheme><a:majorFont><a:latin typeface="Beta"/></a:majorFont></a:fontScheme><a:sp3d/><a:lumMod val="1"/></a:theme>`,
    // A master showing only slide numbers: its date field does not count.
    'ppt/slideMasters/slideMaster1.xml': `<p:sldMaster ${NS}>${shape('<a:p><a:fld type="datetime1"><a:t>d</a:t></a:fld></a:p>')}<p:hf dt="0" ftr="0" hdr="0"/></p:sldMaster>`,
  });
  expect(inventory.xmlParts).toBe(3);
  expect(inventory.requestedFonts).toEqual(['Alpha', 'Beta', 'Zeta Sans']);
  expect(inventory.features).toMatchObject({
    'fixed-line-spacing': { count: 1, support: 'restored' },
    'bullet-auto-number': { count: 1, support: 'restored' },
    'bullet-auto-number-complex': { count: 1, support: 'not-yet-restored' },
    'run-underline-complex': { count: 1, support: 'not-yet-restored' },
    'run-complex-text-fill': { count: 1, support: 'not-yet-restored' },
    'run-solid-text-fill': { count: 1, support: 'restored' },
    'color-alpha': { count: 1, support: 'restored' },
    'cached-field': { count: 1, support: 'restored' },
    'dynamic-field': { count: 1, support: 'not-yet-restored' },
    'vertical-text-orientation': { count: 2, support: 'restored' },
    'outer-shadow': { count: 1, support: 'restored' },
    reflection: { count: 1, support: 'restored' },
    '3d-scene': { count: 1, support: 'not-yet-restored' },
    'metafile-image': { count: 1, support: 'not-yet-restored' },
  });
  expect(inventory.features['3d-shape']).toBeUndefined();
  expect(inventory.features['color-luminance-modulation']).toBeUndefined();
  expect(inventory.textElements.r).toEqual({ count: 2, support: 'native' });
  expect(inventory.textAttributes['pPr@algn']).toEqual({ count: 1, support: 'restored' });
  expect(inventory.textAttributes['rPr@u']).toEqual({ count: 1, support: 'not-yet-restored' });
});

test('a member that does not parse fails the inventory with its name', () => {
  expect(() => inventoryOf({ 'ppt/slides/slide1.xml': '<p:sld><a:p>' })).toThrow('invalid PPTX XML: ppt/slides/slide1.xml');
});

test('metafile pictures count as bitmaps only when the converter would turn them into one', () => {
  const opaque = singleBitmapEmf(solidBitmap(2, 2));
  const transparent = singleBitmapEmf(solidBitmap(2, 2, [1, 2, 3, 0]));
  // Past the sixteenth metafile of the package the converter is not given the file.
  const before = Object.fromEntries(Array.from({ length: 16 }, (_, n) => [`ppt/media/early${n}.wmf`, new Uint8Array(8)]));
  const media: Record<string, Uint8Array> = { 'ppt/media/shot.emf': opaque, 'ppt/media/clear.emf': transparent, ...before, 'ppt/media/late.emf': opaque };
  const pictures = ['shot.emf', 'shot.emf', 'clear.emf', 'early0.wmf', 'late.emf'];
  const rels = pictures.map((name, n) => `<Relationship Id="rId${n}" Type="image" Target="../media/${name}"/>`).join('');
  const blips = pictures.map((_, n) => `<p:pic><p:blipFill><a:blip r:embed="rId${n}"/></p:blipFill></p:pic>`).join('');
  const inventory = readInventory(
    openPackage(
      zipSync({
        ...media,
        'ppt/slides/slide1.xml': strToU8(slide(blips)),
        'ppt/slides/_rels/slide1.xml.rels': strToU8(`<Relationships>${rels}</Relationships>`),
      }),
    ),
  );
  expect(inventory.features).toMatchObject({
    'emf-plus-bitmap': { count: 2, support: 'restored' },
    'metafile-image': { count: 3, support: 'not-yet-restored' },
  });
});
