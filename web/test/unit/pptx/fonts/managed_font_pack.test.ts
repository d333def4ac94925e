import { describe, expect, test } from 'vitest';
import type { PptxManagedFontPack } from '../../../../src/bridge/commands/records';
import type { FontFaces } from '../../../../src/views/pptx/fonts/font_faces';
import { PACK_INVALID, PACK_READ_FAILED, readManagedFontPack, type PackSources } from '../../../../src/views/pptx/fonts/managed_font_pack';

const font = (family: string, path: string) => ({ family, path, weight: 700, style: 'italic' as const });

function sources(answer: () => Promise<unknown>, options: { faces?: FontFaces | null; status?: Record<string, number> } = {}): PackSources & { added: string[] } {
  const added: string[] = [];
  return {
    added,
    read: answer as () => Promise<PptxManagedFontPack | null>,
    fetchFile: async (path) => new Response(new Uint8Array(4), { status: options.status?.[path] ?? 200 }),
    faces:
      options.faces === undefined
        ? {
            async add(family, _data, { weight, style }) {
              if (family === 'Rejected') throw new Error('not a font');
              added.push(`${family} ${weight} ${style}`);
              return () => undefined;
            },
          }
        : options.faces,
  };
}

describe('the answer of the pack command', () => {
  test.each([
    { name: 'null', answer: async () => null, warnings: [] },
    { name: 'a failing command', answer: async () => Promise.reject(new Error('disk gone')), warnings: [`${PACK_READ_FAILED}disk gone`] },
    { name: 'a bad shape', answer: async () => ({ fonts: 'none' }), warnings: [PACK_INVALID] },
    { name: 'no warnings list', answer: async () => ({ fonts: [] }), warnings: [PACK_INVALID] },
  ])('$name', async ({ answer, warnings }) => {
    expect(await readManagedFontPack(sources(answer))).toEqual({ fonts: [], warnings });
  });
});

test('fonts load in order with their weight and style, and native warnings follow', async () => {
  const pack = { fonts: [font('Brand', '/d/a.ttf'), font('Missing', '/d/b.ttf'), font('Rejected', '/d/c.ttf')], warnings: ['entry 4 skipped'] };
  const from = sources(async () => pack, { status: { '/d/b.ttf': 404 } });
  const result = await readManagedFontPack(from);
  expect(result.fonts.map(({ family, status, reason }) => [family, status, reason])).toEqual([
    ['Brand', 'loaded', ''],
    ['Missing', 'failed', 'font file request failed with status 404'],
    ['Rejected', 'failed', 'not a font'],
  ]);
  expect(from.added).toEqual(['Brand 700 italic']);
  expect(result.warnings).toEqual(['entry 4 skipped']);
});

test('without a font-face facility every font is skipped', async () => {
  const result = await readManagedFontPack(sources(async () => ({ fonts: [font('Brand', '/d/a.ttf')], warnings: [] }), { faces: null }));
  expect(result.fonts.map(({ status, reason }) => [status, reason])).toEqual([['skipped', 'fontface-api-unavailable']]);
});
