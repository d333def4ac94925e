import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The page benchmarks in Debian's Chromium, one per line; not part of the tests.
// Build the page first (npm run build), then:
//   npx vitest run --config test/browser/bench.config.ts
const PAGE_BENCHMARKS = [
  'bench/code_view_bench.ts',
  'bench/code_view_typing_bench.ts',
  'bench/skin_scroll_bench.ts',
  'bench/image_view_bench.ts',
  'bench/docx_view_bench.ts',
  'bench/model3d_view_bench.ts',
  'bench/component_preview_bench.ts',
  'bench/pptx_view_bench.ts',
  'bench/default_apps_dialog_bench.ts',
  'bench/markdown_render_bench.ts',
  'bench/cad_view_bench.ts',
  'bench/pptx_repairs_bench.ts',
  'bench/pdf_building_bench.ts',
  'bench/epub_view_bench.ts',
  'bench/pdf_view_bench.ts',
  'bench/block_editor_bench.ts',
];

export default defineConfig({
  root: fileURLToPath(new URL('../../../', import.meta.url)),
  test: {
    include: PAGE_BENCHMARKS,
    globals: true,
    environment: 'node',
    fileParallelism: false,
    testTimeout: 900_000,
  },
});
