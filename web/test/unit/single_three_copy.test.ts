import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';

// Every 3D and CAD view shares one three.js, and the page one fflate: a second copy would
// split their classes in two (the model viewer pins its own versions; overrides settle them).
test.each([
  ['three', /^0\.186\./],
  ['fflate', /^0\.8\./],
])('the lock file holds one %s', (name, line) => {
  const lock = JSON.parse(readFileSync(new URL('../../package-lock.json', import.meta.url), 'utf8')) as {
    packages: Record<string, { version?: string }>;
  };
  const copies = Object.entries(lock.packages).filter(([path]) => new RegExp(`(^|/)node_modules/${name}$`).test(path));
  expect(copies.map(([path]) => path)).toEqual([`node_modules/${name}`]);
  expect(copies[0]![1].version).toMatch(line);
});
