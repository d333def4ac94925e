import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { pdfjsData } from './build_steps/pdfjs_data.ts';

// The native shell serves dist/ from the root of its own scheme, so asset URLs are absolute.
export default defineConfig({
  base: '/',
  plugins: [react(), pdfjsData()],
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
