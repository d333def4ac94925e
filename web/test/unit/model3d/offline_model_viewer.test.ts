import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { expect, test } from 'vitest';
import { CDN_ADDRESS, pointAtPageCopies } from '../../../build_steps/offline_model_viewer';

const file = (path: string) => fileURLToPath(new URL(`../../../node_modules/${path}`, import.meta.url));

test.each([
  ['online-3d-viewer/build/engine/o3dv.module.js'],
  ['three/examples/jsm/libs/chevrotain.module.min.js'],
  ['jspdf/dist/jspdf.es.min.js'],
])('%s as the page builds it names no CDN', (path) => {
  const code = readFileSync(file(path), 'utf8');
  expect(code).toMatch(CDN_ADDRESS);
  expect(pointAtPageCopies(code, file(path))).not.toMatch(CDN_ADDRESS);
});

test('the library loads three’s Draco decoder instead', () => {
  const path = file('online-3d-viewer/build/engine/o3dv.module.js');
  const built = pointAtPageCopies(readFileSync(path, 'utf8'), path)!;
  expect(built).toMatch(/^import __tiruDracoDecoderUrl from 'three\/examples\/jsm\/libs\/draco\/draco_decoder\.js\?url';/);
  expect(built).toContain('LoadExternalLibraryFromUrl (__tiruDracoDecoderUrl)');
});
