// Loading 32 embedded fonts of about 1.5 MiB each (32 x 2 MiB would pass the 50 MiB stored limit) and auditing 30 families, against the floor of
// mtx-decompressor's eotToTtf alone over the same fonts. Faces are registered with a stand-in
// (Node has no FontFace) and the audit measures with a stand-in, so the figures are is our reading, limits and decoding around the decoder.
// Run with: npx vitest run --config test/unit/bench.pptx_fonts.config.ts (from web/)
import { loadEmbeddedFonts, MTX_DECODER } from '../web/src/views/pptx/fonts/embedded_fonts.ts';
import { auditFonts } from '../web/src/views/pptx/fonts/font_audit.ts';
import { openPackage } from '../web/src/views/pptx/fonts/package_parts.ts';
import { dejavuSans, eotWrap } from '../web/test/support/eot_files.ts';
import { fontPackage } from '../web/test/support/pptx_font_packages.ts';

const FONTS = 32;
const FAMILIES = 30;

// 1.5 MiB each: 32 of them stay under the 50 MiB the package may store in all.
const FONT_BYTES = 1.5 * 1024 * 1024;

function benchFont(seed: number): Uint8Array {
  const base = dejavuSans();
  const font = new Uint8Array(FONT_BYTES);
  font.set(base);
  font.fill(seed & 0xff, base.length);
  return eotWrap(font, { familyName: `Bench ${seed}` });
}

async function time<T>(run: () => Promise<T> | T): Promise<{ ms: number; result: T }> {
  const start = performance.now();
  const result = await run();
  return { ms: performance.now() - start, result };
}

test('embedded fonts and the audit against the decoder alone', async () => {
  const eots = Array.from({ length: FONTS }, (_, i) => benchFont(i));
  const entries = eots.map((_, i) => ({ family: `Bench ${i}`, variants: { regular: `fonts/font${i}.fntdata` } }));
  const bytes = fontPackage(entries, Object.fromEntries(eots.map((eot, i) => [`ppt/fonts/font${i}.fntdata`, eot])));
  const faces = { add: async () => () => undefined };

  const floor = await time(() => eots.reduce((sum, eot) => sum + MTX_DECODER.eotToTtf(eot).byteLength, 0));
  const ours = await time(async () => loadEmbeddedFonts(openPackage(bytes), false, faces));
  const loaded = ours.result.embeddedFonts.filter((font) => font.status === 'loaded').length;

  // Only the runs' inline font lists are read: a stand-in host serves them without a DOM.
  const runs = Array.from({ length: FAMILIES * 20 }, (_, i) => ({ style: { fontFamily: `"Family ${i % FAMILIES}", serif` } }));
  const host = { querySelectorAll: () => runs } as unknown as HTMLElement;
  const audit = await time(() => auditFonts(host, new Set(['Family 0']), { measure: (font, sample) => font.length + sample.length, load: async () => undefined }));

  console.log(
    `embedded fonts: ${FONTS} x 1.5 MiB, ${loaded} loaded in ${ours.ms.toFixed(0)} ms; eotToTtf alone ${floor.ms.toFixed(0)} ms (${(ours.ms / floor.ms).toFixed(2)}x)\n` +
      `audit of ${audit.result.requested.length} families over ${FAMILIES * 20} runs: ${audit.ms.toFixed(1)} ms`,
  );
  expect(loaded).toBe(FONTS);
});
