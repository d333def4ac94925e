import { readFileSync } from 'node:fs';
import { expect, test } from 'vitest';

// Every 3D and CAD view shares one three.js: a second copy would split its classes in two.
test('the lock file holds one three.js, of the 0.186 line', () => {
  const lock = JSON.parse(readFileSync(new URL('../../package-lock.json', import.meta.url), 'utf8')) as {
    packages: Record<string, { version?: string }>;
  };
  const copies = Object.entries(lock.packages).filter(([path]) => /(^|\/)node_modules\/three$/.test(path));
  expect(copies.map(([path]) => path)).toEqual(['node_modules/three']);
  expect(copies[0]![1].version).toMatch(/^0\.186\./);
});
