// @vitest-environment jsdom
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, expect, test } from 'vitest';
import { repairEffects } from '../../src/views/pptx/repairs/effect_repairs';
import { repairText } from '../../src/views/pptx/repairs/text_repairs';
import { unpackNpmPackage } from '../support/npm_package_files';
import { OUTSIDE_PPTX_DECKS } from '../support/outside_pptx_decks';
import { drawWithPreview } from '../support/pptx_preview_draw';

// Both repair passes over other projects' decks as pptx-preview draws them: no exception, and
// a second run changes nothing.
const unpacked = OUTSIDE_PPTX_DECKS.map((source) => ({ ...source, pack: unpackNpmPackage(source.spec) }));

afterAll(() => {
  for (const { pack } of unpacked) pack?.release();
});

test.each(unpacked)('$spec $file is repaired once', async ({ pack, file }) => {
  if (!pack) return;
  const { host, presentation } = await drawWithPreview(new Uint8Array(readFileSync(join(pack.root, file))));
  repairText(host, presentation, []);
  repairEffects(host, presentation);
  const once = host.innerHTML;
  expect(once).toContain('pptx-preview-slide-wrapper-0');
  repairText(host, presentation, []);
  repairEffects(host, presentation);
  expect(host.innerHTML).toBe(once);
});
