import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The native shell serves dist/ from the root of its own scheme, so asset URLs are absolute.
export default defineConfig({
  base: '/',
  plugins: [react()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
  },
});
