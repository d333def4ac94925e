import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';

// The CAD font (Chinese and the drawing symbols ∅ ° ± Φ), one TrueType file of the pinned
// package, served at /cad/ for dxf-viewer and the PDF worker.
const FONT = fileURLToPath(new URL('../node_modules/@expo-google-fonts/noto-sans-sc/400Regular/NotoSansSC_400Regular.ttf', import.meta.url));
export const CAD_FONT_FILE = 'cad/NotoSansSC-Regular.ttf';

export function cadFont(): Plugin {
  return {
    name: 'tiru-cad-font',
    configureServer(server) {
      server.middlewares.use(`/${CAD_FONT_FILE}`, (_request, response) => {
        response.setHeader('Content-Type', 'font/ttf');
        response.end(readFileSync(FONT));
      });
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: CAD_FONT_FILE, source: readFileSync(FONT) });
    },
  };
}
