import { expect, test, vi } from 'vitest';

// Debian's PDF tools (or a cold module graph) run for each case: slow on a loaded machine.
vi.setConfig({ testTimeout: 60_000 });

// The PDF export subclasses dxf-viewer's scene through its underscore methods and deep-imports
// three of its modules (the package has no exports map): a version that renames any of them
// must fail here, not in a user's export.
test('dxf-viewer still has the scene methods and modules the PDF export builds on', async () => {
  const base = '../../../node_modules/dxf-viewer/src/';
  const { DxfScene } = (await import(/* @vite-ignore */ `${base}DxfScene.js`)) as { DxfScene: { prototype: Record<string, unknown> } };
  const { default: DxfParser } = (await import(/* @vite-ignore */ `${base}parser/DxfParser.js`)) as {
    default: { prototype: Record<string, unknown> };
  };
  const { TextRenderer } = (await import(/* @vite-ignore */ `${base}TextRenderer.js`)) as { TextRenderer: unknown };
  for (const method of ['_ProcessPoints', '_ProcessLineSegments', '_ProcessPolyline', '_ProcessTriangles', '_ProcessInsert', '_GetEntityColor', '_FilterEntity', 'Build'])
    expect(typeof DxfScene.prototype[method], method).toBe('function');
  expect(typeof DxfParser.prototype.parseSync).toBe('function');
  expect(typeof TextRenderer).toBe('function');
});
