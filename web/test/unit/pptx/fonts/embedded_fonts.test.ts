import { describe, expect, test } from 'vitest';
import { EMBEDDED_FONT_LIMITS, loadEmbeddedFonts, type EotDecoder } from '../../../../src/views/pptx/fonts/embedded_fonts';
import type { FaceDescriptors, FontFaces } from '../../../../src/views/pptx/fonts/font_faces';
import { openPackage } from '../../../../src/views/pptx/fonts/package_parts';
import { eotWrap } from '../../../support/eot_files.ts';
import { fontPackage, type EmbeddedEntry } from '../../../support/pptx_font_packages.ts';
import { rawZip } from '../../../support/zip_files.ts';

interface Added {
  family: string;
  descriptors: FaceDescriptors;
  removed: number;
}

function fakeFaces(failWith?: string): FontFaces & { added: Added[] } {
  const added: Added[] = [];
  return {
    added,
    async add(family, _data, descriptors) {
      if (failWith) throw new Error(failWith);
      const face = { family, descriptors, removed: 0 };
      added.push(face);
      return () => void face.removed++;
    },
  };
}

const tinyFont = (permissions = 0) => eotWrap(new Uint8Array(32), { permissions });
const oneFont = (name: string, variants: Record<string, string> = { regular: `fonts/${name}.fntdata` }): EmbeddedEntry => ({ family: name, variants });

async function load(bytes: Uint8Array, editing = false, faces: FontFaces | null = fakeFaces(), decoder?: EotDecoder) {
  return loadEmbeddedFonts(openPackage(bytes), editing, faces, decoder);
}

test('forty entries load thirty-two and skip the rest for the count limit', async () => {
  const entries = Array.from({ length: 40 }, (_, i) => oneFont(`Font ${i}`));
  const members = Object.fromEntries(entries.map(({ family }) => [`ppt/fonts/${family}.fntdata`, tinyFont()]));
  const faces = fakeFaces();
  const { embeddedFonts } = await load(fontPackage(entries, members), false, faces);
  expect(embeddedFonts.filter((font) => font.status === 'loaded')).toHaveLength(32);
  expect(embeddedFonts.slice(32).map((font) => [font.status, font.reason])).toEqual(Array(8).fill(['skipped', 'font-count-limit']));
  expect(faces.added).toHaveLength(32);
});

describe('embedding permissions', () => {
  test.each([
    { permissions: 0x0, editing: true, status: 'loaded', reason: '' },
    { permissions: 0x4, editing: false, status: 'loaded', reason: '' },
    { permissions: 0x4, editing: true, status: 'blocked', reason: 'preview-print-only-in-edit-mode' },
    { permissions: 0x4 | 0x8, editing: true, status: 'loaded', reason: '' },
    { permissions: 0x8, editing: true, status: 'loaded', reason: '' },
    { permissions: 0x2, editing: false, status: 'blocked', reason: 'restricted-license' },
    // Only the low four bits are permissions.
    { permissions: 0x0104, editing: false, status: 'loaded', reason: '' },
  ])('fsType $permissions while editing=$editing: $status', async ({ permissions, editing, status, reason }) => {
    const bytes = fontPackage([oneFont('Permit')], { 'ppt/fonts/Permit.fntdata': tinyFont(permissions) });
    const [font] = (await load(bytes, editing)).embeddedFonts;
    expect([font!.status, font!.reason]).toEqual([status, reason]);
    expect(font!.metadata?.permissions).toBe(permissions);
  });
});

test('variants register with their weight and style under the family of the presentation', async () => {
  const variants = { regular: 'fonts/r.fntdata', bold: 'fonts/b.fntdata', italic: 'fonts/i.fntdata', boldItalic: 'fonts/bi.fntdata' };
  const members = Object.fromEntries(Object.values(variants).map((target) => [`ppt/${target}`, tinyFont()]));
  const faces = fakeFaces();
  const { embeddedFonts } = await load(fontPackage([{ family: '  Brand Sans ', variants }], members), false, faces);
  expect(embeddedFonts.map((font) => [font.variant, font.path])).toEqual([
    ['regular', 'ppt/fonts/r.fntdata'],
    ['bold', 'ppt/fonts/b.fntdata'],
    ['italic', 'ppt/fonts/i.fntdata'],
    ['boldItalic', 'ppt/fonts/bi.fntdata'],
  ]);
  expect(faces.added.map(({ family, descriptors }) => [family, descriptors.weight, descriptors.style])).toEqual([
    ['Brand Sans', '400', 'normal'],
    ['Brand Sans', '700', 'normal'],
    ['Brand Sans', '400', 'italic'],
    ['Brand Sans', '700', 'italic'],
  ]);
});

describe('parts that cannot be read', () => {
  test.each([
    { name: 'a target outside ppt/', target: '../docProps/font.fntdata', member: 'docProps/font.fntdata' },
    { name: 'an absolute target outside ppt/', target: '/customXml/font.fntdata', member: 'customXml/font.fntdata' },
    { name: 'a missing member', target: 'fonts/gone.fntdata', member: 'ppt/fonts/other.fntdata' },
  ])('$name is a missing font part', async ({ target, member }) => {
    const bytes = fontPackage([oneFont('Lost', { regular: target })], { [member]: tinyFont() });
    const [font] = (await load(bytes)).embeddedFonts;
    expect([font!.status, font!.reason]).toEqual(['failed', 'missing-font-part']);
  });

  test.each([
    { name: 'a truncated container', data: () => tinyFont().slice(0, 40) },
    { name: 'a header declaring 2 GB', data: () => patchedSize(tinyFont(), 0x80000000) },
    { name: 'random bytes', data: () => Uint8Array.from({ length: 4096 }, (_, i) => (i * 7919 + 13) & 0xff) },
  ])('$name fails with its own text and leaves the other fonts loading', async ({ data }) => {
    const bytes = fontPackage([oneFont('Broken'), oneFont('Fine')], { 'ppt/fonts/Broken.fntdata': data(), 'ppt/fonts/Fine.fntdata': tinyFont() });
    const [broken, fine] = (await load(bytes)).embeddedFonts;
    expect(broken!.status).toBe('failed');
    expect(broken!.reason).not.toBe('');
    expect(fine!.status).toBe('loaded');
  });
});

function patchedSize(eot: Uint8Array, declared: number): Uint8Array {
  const copy = eot.slice();
  new DataView(copy.buffer).setUint32(0, declared, true);
  new DataView(copy.buffer).setUint32(4, declared, true);
  return copy;
}

describe('size limits', () => {
  const MiB = 1024 * 1024;

  // The members' declared sizes, without writing tens of MiB of fixtures.
  const declaring = (bytes: Uint8Array, sizes: Record<string, number>) => {
    const parts = openPackage(bytes);
    for (const [member, size] of Object.entries(sizes)) parts.sizes.set(member, size);
    return parts;
  };

  test.each([
    { name: 'one font above 20 MiB as stored', sizes: [21 * MiB, 1000], reasons: ['compressed-size-limit', ''] },
    { name: 'one font of exactly 20 MiB', sizes: [20 * MiB, 1000], reasons: ['', ''] },
    { name: 'fonts past 50 MiB stored in all', sizes: [18 * MiB, 18 * MiB, 18 * MiB], reasons: ['', '', 'compressed-size-limit'] },
  ])('$name: $reasons', async ({ sizes, reasons }) => {
    const entries = sizes.map((_, i) => oneFont(`S${i}`));
    const bytes = fontPackage(entries, Object.fromEntries(entries.map(({ family }) => [`ppt/fonts/${family}.fntdata`, tinyFont()])));
    const parts = declaring(bytes, Object.fromEntries(sizes.map((size, i) => [`ppt/fonts/S${i}.fntdata`, size])));
    const fonts = (await loadEmbeddedFonts(parts, false, fakeFaces())).embeddedFonts;
    expect(fonts.map((font) => font.reason)).toEqual(reasons);
  });

  test('a member stored at 21 MiB is measured from the package', () => {
    const bytes = rawZip([{ name: 'ppt/fonts/Huge.fntdata', data: new Uint8Array(16), method: 0, declaredSize: 21 * MiB }]);
    expect(openPackage(bytes).sizes.get('ppt/fonts/Huge.fntdata')).toBe(21 * MiB);
  });

  test.each([
    { name: 'one font decoding above 30 MiB', decoded: [31 * MiB, 1], reasons: ['decoded-size-limit', ''] },
    { name: 'fonts past 100 MiB decoded in all', decoded: [29 * MiB, 29 * MiB, 29 * MiB, 29 * MiB], reasons: ['', '', '', 'decoded-size-limit'] },
  ])('$name is blocked', async ({ decoded, reasons }) => {
    const entries = decoded.map((_, i) => oneFont(`D${i}`));
    const members = Object.fromEntries(entries.map(({ family }) => [`ppt/fonts/${family}.fntdata`, tinyFont()]));
    let call = 0;
    const decoder: EotDecoder = {
      parseEotMetadata: () => ({ familyName: 'D', styleName: 'Regular', permissions: 0, weight: 400, italic: false }),
      eotToTtf: () => ({ byteLength: decoded[call++]! }) as Uint8Array,
    };
    const fonts = (await load(fontPackage(entries, members), false, fakeFaces(), decoder)).embeddedFonts;
    expect(fonts.map((font) => font.reason)).toEqual(reasons);
  });

  test('the limits are the ones users are told about', () => {
    expect(EMBEDDED_FONT_LIMITS).toEqual({ entries: 32, storedBytes: 20 * MiB, storedTotal: 50 * MiB, decodedBytes: 30 * MiB, decodedTotal: 100 * MiB });
  });
});

test('without a font-face facility every readable font is skipped', async () => {
  const bytes = fontPackage([oneFont('Plain')], { 'ppt/fonts/Plain.fntdata': tinyFont() });
  const [font] = (await load(bytes, false, null)).embeddedFonts;
  expect([font!.status, font!.reason]).toEqual(['skipped', 'fontface-api-unavailable']);
});

test('a face that will not load fails with its text', async () => {
  const bytes = fontPackage([oneFont('Bad')], { 'ppt/fonts/Bad.fntdata': tinyFont() });
  const [font] = (await load(bytes, false, fakeFaces('font rejected'))).embeddedFonts;
  expect([font!.status, font!.reason]).toEqual(['failed', 'font rejected']);
});

test('dispose removes every face once', async () => {
  const faces = fakeFaces();
  const bytes = fontPackage([oneFont('One'), oneFont('Two')], { 'ppt/fonts/One.fntdata': tinyFont(), 'ppt/fonts/Two.fntdata': tinyFont() });
  const loaded = await load(bytes, false, faces);
  loaded.dispose();
  loaded.dispose();
  expect(faces.added.map((face) => face.removed)).toEqual([1, 1]);
});

test('a package without presentation.xml has no embedded fonts', async () => {
  const { zipSync, strToU8 } = await import('fflate');
  expect((await load(zipSync({ 'ppt/_rels/presentation.xml.rels': strToU8('<Relationships/>') }))).embeddedFonts).toEqual([]);
});
