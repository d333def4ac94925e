import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';

// Every 3D and CAD view shares one three.js, and the model viewer the page's fflate: a second
// copy where objects pass between them would split their classes in two (the model viewer pins
// its own versions; overrides settle them). A library that keeps a private copy to itself
// (the sheet writer's old fflate) splits nothing.
test.each([
  ['three', /^0\.186\./, /./],
  ['fflate', /^0\.8\./, /^node_modules\/online-3d-viewer\//],
  // the CAD font reaches dxf-viewer's text renderer through the page's one opentype.js
  ['opentype.js', /^1\.3\./, /./],
])('the lock file holds one %s where it is shared', (name, line, sharing) => {
  const lock = JSON.parse(readFileSync(new URL('../../package-lock.json', import.meta.url), 'utf8')) as {
    packages: Record<string, { version?: string }>;
  };
  const copies = Object.entries(lock.packages).filter(([path]) => new RegExp(`(^|/)node_modules/${name}$`).test(path));
  const top = `node_modules/${name}`;
  expect(copies.map(([path]) => path).filter((path) => path === top || sharing.test(path))).toEqual([top]);
  expect(lock.packages[top]!.version).toMatch(line);
});
