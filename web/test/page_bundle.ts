import { fileURLToPath } from 'node:url';
import { build, type Rolldown } from 'vite';

const webRoot = fileURLToPath(new URL('../', import.meta.url));

// Bundles one of the page's modules as a script that sets `window[globalName]` to its exports,
// so tests can call modules that no view calls yet inside a real browser page.
export async function bundleForPage(entry: string, globalName: string): Promise<string> {
  const result = await build({
    root: webRoot,
    configFile: false,
    logLevel: 'silent',
    // Library mode leaves this in; some packages (echarts) read it.
    define: { 'process.env.NODE_ENV': '"production"' },
    // Entries outside web/ (the benchmarks) take their packages from web/ too.
    resolve: { dedupe: ['@codemirror/commands', '@codemirror/language', '@codemirror/state', '@codemirror/view', 'docx-preview', 'fflate', 'three', 'online-3d-viewer', 'pptx-preview', 'dxf-viewer', '@milkdown/kit'] },
    build: {
      write: false,
      minify: false,
      lib: { entry: fileURLToPath(new URL(entry, new URL('../', import.meta.url))), name: globalName, formats: ['iife'] },
      rolldownOptions: { output: { codeSplitting: false } },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]) as Rolldown.RolldownOutput[];
  const chunk = outputs[0]!.output.find((item) => item.type === 'chunk');
  if (!chunk) throw new Error(`bundling ${entry} produced no script`);
  // Scripts run by a web driver are function bodies: the global is set explicitly.
  return `${chunk.code}\nwindow.${globalName} = ${globalName};\n`;
}
