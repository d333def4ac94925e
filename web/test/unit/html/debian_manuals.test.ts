// @vitest-environment jsdom
// HTML manuals shipped by Debian packages the set-up installs, read where Debian puts them.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, expect, it } from 'vitest';
import { installTransport, type Transport } from '../../../src/bridge/transport.ts';
import { prepareHtml } from '../../../src/views/html/html_preparation.ts';
import { serialiseDocument } from '../../../src/views/html/html_serialisation.ts';

const DOC = '/usr/share/doc';
const re2 = readdirSync(DOC).find((name) => /^libre2-\d+$/.test(name)) ?? 'libre2-9';
const MANUALS = [
  'base-passwd/users-and-groups.html',
  `${re2}/syntax.html`,
  'zlib1g-dev/examples/zlib_how.html',
];

beforeAll(() => {
  installTransport({ assetUrl: (path: string) => `asset://localhost/${encodeURIComponent(path)}` } as unknown as Transport);
});

it.each(MANUALS)('%s is shown with nothing of the runtime left when it is serialised back', async (manual) => {
  const path = join(DOC, manual);
  const source = readFileSync(path, 'utf8');
  const { html, report } = await prepareHtml(source, { path, generation: 1, readText: async (p) => readFileSync(p, 'utf8') });
  expect(report).not.toBeNull();
  const shown = new DOMParser().parseFromString(html, 'text/html');
  const saved = serialiseDocument(shown.documentElement);
  expect(saved).not.toMatch(/data-tiru-runtime|asset:\/\//);
  // Serialising the shown document gives the author's document back.
  const author = new DOMParser().parseFromString(source, 'text/html').documentElement.outerHTML;
  const doctype = /^\s*(<!doctype[^>]*>)/i.exec(source)?.[1];
  expect(saved).toBe(doctype === undefined ? author : `${doctype}\n${author}`);
}, 30_000);
