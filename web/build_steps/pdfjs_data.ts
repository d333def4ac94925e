import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';

// The data files pdf.js asks for while it reads a document, copied from the pinned package
// into dist/pdfjs/ with a manifest the page serves them by.
const PACKAGE = fileURLToPath(new URL('../node_modules/pdfjs-dist/', import.meta.url));

// Folder name in the package and in dist/pdfjs/, and which of its files are data.
export const PDFJS_DATA_FOLDERS = [
  { folder: 'cmaps', keep: (name: string) => name.endsWith('.bcmap') },
  { folder: 'standard_fonts', keep: (name: string) => /\.(?:pfb|ttf)$/.test(name) },
  { folder: 'wasm', keep: (name: string) => name.endsWith('.wasm') },
] as const;

export type PdfjsDataManifest = Record<(typeof PDFJS_DATA_FOLDERS)[number]['folder'], string[]>;

export function pdfjsData(): Plugin {
  return {
    name: 'tiru-pdfjs-data',
    apply: 'build',
    generateBundle() {
      const manifest = {} as PdfjsDataManifest;
      for (const { folder, keep } of PDFJS_DATA_FOLDERS) {
        const names = readdirSync(join(PACKAGE, folder)).filter(keep).sort();
        manifest[folder] = names;
        for (const name of names) {
          this.emitFile({ type: 'asset', fileName: `pdfjs/${folder}/${name}`, source: readFileSync(join(PACKAGE, folder, name)) });
        }
      }
      this.emitFile({ type: 'asset', fileName: 'pdfjs/manifest.json', source: JSON.stringify(manifest) });
    },
  };
}
