import { strFromU8, strToU8, unzipSync, zipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { convertMetafilesHere, type ConvertMetafiles } from '../../../src/views/pptx/metafile_pictures';
import { sanitisePackage as sanitiseWith } from '../../../src/views/pptx/pptx_sanitise';
import { singleBitmapEmf, solidBitmap } from '../../support/emf_files';

const convertHere: ConvertMetafiles = async (metafiles) => convertMetafilesHere(metafiles);
// Node has no XML parser: markup that opens with a tag stands for well-formed here.
const looksLikeXml = (text: string) => text.trimStart().startsWith('<');
const sanitisePackage = (bytes: Uint8Array, convert: ConvertMetafiles) => sanitiseWith(bytes, convert, looksLikeXml);
const PICTURE = singleBitmapEmf(solidBitmap(2, 2));

function types(overrides: string[], defaults = '<Default Extension="xml" ContentType="application/xml"/>'): string {
  const entries = overrides.map((part) => `<Override PartName="${part}" ContentType="application/xml"/>`).join('');
  return `<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">${defaults}${entries}</Types>`;
}

function rels(targets: Array<{ target: string; external?: boolean }>): string {
  const items = targets.map(
    ({ target, external }, i) => `<Relationship Id="rId${i + 1}" Type="t" Target="${target}"${external ? ' TargetMode="External"' : ''}/>`,
  );
  return `<?xml version="1.0"?><Relationships xmlns="r">${items.join('')}</Relationships>`;
}

function deck(members: Record<string, string | Uint8Array>): Uint8Array {
  return zipSync(Object.fromEntries(Object.entries(members).map(([name, data]) => [name, [typeof data === 'string' ? strToU8(data) : data, { level: 0 }]])));
}

async function sanitised(members: Record<string, string | Uint8Array>) {
  const report = await sanitisePackage(deck(members), convertHere);
  const out = unzipSync(report.bytes);
  return { report, names: Object.keys(out), text: (name: string) => strFromU8(out[name]!) };
}

describe('sanitisePackage', () => {
  it('removes the content types of parts that are gone and keeps the rest', async () => {
    const { report, text } = await sanitised({
      '[Content_Types].xml': types(['/ppt/slides/slide1.xml', '/ppt/slides/slide2.xml', '/PPT/Slides/Slide1.xml']),
      'ppt/slides/slide1.xml': '<p:sld/>',
    });
    expect(report.removedOverrides).toBe(1);
    expect(text('[Content_Types].xml')).toContain('PartName="/ppt/slides/slide1.xml"');
    expect(text('[Content_Types].xml')).toContain('PartName="/PPT/Slides/Slide1.xml"');
    expect(text('[Content_Types].xml')).not.toContain('slide2.xml');
  });

  it('rewrites the relationships that reach a converted picture, and only those', async () => {
    const targets = [
      { target: '../media/image1.emf' },
      { target: '/ppt/media/image1.emf' },
      { target: './../media/./image1.emf' },
      { target: 'http://example.com/ppt/media/image1.emf' },
      { target: '../../../ppt/media/image1.emf' },
      { target: '../media/image1.emf', external: true },
      { target: '../media/other.jpeg' },
    ];
    const { report, names, text } = await sanitised({
      '[Content_Types].xml': types(['/ppt/media/image1.emf']),
      'ppt/slideLayouts/_rels/slideLayout1.xml.rels': rels(targets),
      '_rels/.rels': rels([{ target: 'ppt/media/image1.emf' }]),
      'ppt/media/image1.emf': PICTURE,
    });
    expect([...report.converted]).toEqual([['ppt/media/image1.emf', 'ppt/media/image1.png']]);
    expect(names).toContain('ppt/media/image1.png');
    expect(names).not.toContain('ppt/media/image1.emf');
    const layout = text('ppt/slideLayouts/_rels/slideLayout1.xml.rels');
    expect([...layout.matchAll(/Target="([^"]*)"/g)].map((match) => match[1])).toEqual([
      '../media/image1.png',
      '../media/image1.png',
      '../media/image1.png',
      'http://example.com/ppt/media/image1.emf',
      '../../../ppt/media/image1.emf',
      '../media/image1.emf',
      '../media/other.jpeg',
    ]);
    expect(text('_rels/.rels')).toContain('Target="ppt/media/image1.png"');
    expect(text('[Content_Types].xml')).not.toContain('image1.emf');
  });

  it.each([
    { name: 'without one', defaults: '' },
    { name: 'with one already', defaults: '<Default Extension="PNG" ContentType="image/png"/>' },
  ])('adds the png default once, $name', async ({ defaults }) => {
    const { text } = await sanitised({
      '[Content_Types].xml': types([], defaults),
      'ppt/media/image1.emf': PICTURE,
      'ppt/media/image2.emf': PICTURE,
    });
    expect(text('[Content_Types].xml').match(/Extension="png"/gi)).toHaveLength(1);
    expect(text('[Content_Types].xml')).toMatch(/<\/Types>$/);
  });

  it.each([
    { taken: [], expected: 'ppt/media/image1.png' },
    { taken: ['ppt/media/image1.png'], expected: 'ppt/media/image1.tiru-1.png' },
    { taken: ['ppt/media/Image1.PNG', 'ppt/media/image1.tiru-1.png'], expected: 'ppt/media/image1.tiru-2.png' },
  ])('names the picture $expected beside $taken', async ({ taken, expected }) => {
    const existing = Object.fromEntries(taken.map((name) => [name, new Uint8Array([1])]));
    const { report, names } = await sanitised({ '[Content_Types].xml': types([]), ...existing, 'ppt/media/image1.EMF': PICTURE });
    expect(report.converted.get('ppt/media/image1.EMF')).toBe(expected);
    for (const name of taken) expect(names).toContain(name);
  });

  it('converts at most sixteen metafiles, counting WMF, in package order', async () => {
    const pictures = Object.fromEntries(Array.from({ length: 20 }, (_, i) => [`ppt/media/image${i + 1}.${i === 2 ? 'wmf' : 'emf'}`, PICTURE]));
    const { report, names } = await sanitised({ '[Content_Types].xml': types([]), ...pictures });
    expect([...report.converted.keys()]).toEqual(
      Array.from({ length: 16 }, (_, i) => `ppt/media/image${i + 1}.emf`).filter((name) => name !== 'ppt/media/image3.emf'),
    );
    expect(names).toContain('ppt/media/image3.wmf');
    expect(names).toContain('ppt/media/image17.emf');
  });

  it('leaves a metafile above 20 MiB alone', async () => {
    const large = new Uint8Array(20_971_521);
    large.set(PICTURE);
    const calls: string[][] = [];
    const report = await sanitisePackage(deck({ '[Content_Types].xml': types([]), 'ppt/media/image1.emf': large }), async (metafiles) => {
      calls.push(metafiles.map(({ name }) => name));
      return new Map();
    });
    expect(calls).toEqual([]);
    expect(report.converted.size).toBe(0);
  });

  it.each([
    { name: 'nothing to change', bytes: deck({ '[Content_Types].xml': types(['/a.xml']), 'a.xml': '<a/>' }) },
    { name: 'no content types', bytes: deck({ 'a.xml': '<a/>', 'ppt/media/image1.emf': PICTURE }) },
    { name: 'not a ZIP', bytes: strToU8('not a package') },
  ])('hands back the very bytes with $name', async ({ bytes }) => {
    expect((await sanitisePackage(bytes, convertHere)).bytes).toBe(bytes);
  });

  it('hands back the very bytes when the converter fails', async () => {
    const bytes = deck({ '[Content_Types].xml': types(['/gone.xml']), 'ppt/media/image1.emf': PICTURE });
    const report = await sanitisePackage(bytes, () => Promise.reject(new Error('worker died')));
    expect(report.bytes).toBe(bytes);
  });

  it('stores the repacked members without compression', async () => {
    const report = await sanitisePackage(deck({ '[Content_Types].xml': types(['/gone.xml']), 'a.xml': '<a/>'.repeat(100) }), convertHere);
    // The compression method of the first local header.
    expect(new DataView(report.bytes.buffer, report.bytes.byteOffset).getUint16(8, true)).toBe(0);
  });

  it('names the first member that is not XML and changes nothing', async () => {
    const bytes = deck({ '[Content_Types].xml': types(['/gone.xml']), 'ppt/slides/slide1.xml': 'not xml', 'ppt/media/image1.emf': PICTURE });
    const report = await sanitisePackage(bytes, convertHere);
    expect({ same: report.bytes === bytes, malformed: report.malformed }).toEqual({ same: true, malformed: 'ppt/slides/slide1.xml' });
  });
});
