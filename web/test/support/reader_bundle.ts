import { readFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { build } from 'vite';

export const webRoot = fileURLToPath(new URL('../../', import.meta.url));

// Bundles reader modules as the build ships them (assets as files of their own), each entry
// to `<name>.js` in `outDir`, keeping its exports. `base` is the path the bundle is served under.
export async function bundleReaders(outDir: string, entries: Record<string, string>, base = '/'): Promise<void> {
  await build({
    configFile: false,
    root: webRoot,
    base,
    logLevel: 'silent',
    worker: { format: 'es' },
    build: {
      outDir,
      emptyOutDir: true,
      assetsInlineLimit: 0,
      minify: false,
      rollupOptions: {
        input: entries,
        preserveEntrySignatures: 'strict',
        output: { format: 'es', entryFileNames: '[name].js' },
      },
    },
  });
}

const TYPES: Record<string, string> = {
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.woff2': 'font/woff2',
};

// Serves a bundle written by bundleReaders under `base` to the page's whole context, so that its
// workers' requests are answered too.
export async function routeBundle(page: Page, outDir: string, base: string): Promise<void> {
  await page.context().route(`**${base}**`, async (route) => {
    const file = join(outDir, new URL(route.request().url()).pathname.slice(base.length));
    try {
      await route.fulfill({ status: 200, headers: { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' }, body: await readFile(file) });
    } catch {
      await route.fulfill({ status: 404 });
    }
  });
}
