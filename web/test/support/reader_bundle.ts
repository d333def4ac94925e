import { fileURLToPath } from 'node:url';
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
