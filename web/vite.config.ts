import { defineConfig, type Plugin } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { offlineModelViewer } from './build_steps/offline_model_viewer.ts';
import { pdfjsData } from './build_steps/pdfjs_data.ts';
import { cadFont } from './build_steps/cad_font.ts';
import { pptxFonts } from './build_steps/pptx_fonts.ts';

// Nothing is drawn before the main bundle has put the stored theme and skin on the page, so a
// dark profile never flashes light.
const renderBlockingEntry: Plugin = {
  name: 'render-blocking-entry',
  transformIndexHtml: {
    order: 'post',
    handler: (html) => html.replace('<script type="module" crossorigin', '<script type="module" blocking="render" crossorigin'),
  },
};

// The native shell serves dist/ from the root of its own scheme, so asset URLs are absolute.
export default defineConfig({
  base: '/',
  plugins: [react(), renderBlockingEntry, pdfjsData(), offlineModelViewer(), cadFont(), pptxFonts()],
  resolve: {
    // the DWG library's raw WebAssembly module, which its package's exports map does not list
    alias: [
      {
        find: /^libredwg-raw\//,
        replacement: fileURLToPath(new URL('./node_modules/@mlightcad/libredwg-web/wasm/', import.meta.url)),
      },
    ],
  },
  worker: { format: 'es' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
  },
});
