// The component preview against Babel alone, in Debian's Chromium (see
// web/test/browser/bench.config.ts for how to run it):
// - a generated 2,000-line TSX file: time from the open to the component painted in the
//   frame (React from a loopback stand-in CDN), against Babel.transform of the same source in
//   a blank page of the same engine with Babel already loaded (the floor);
// - the JavaScript heap that loading Babel costs.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { startBrowserHarness, type BrowserHarness } from '../web/test/browser/browser_harness.ts';
import { startReactModuleCdn, type ModuleCdn } from '../web/test/support/react_module_cdn.ts';
import { heapMb, median } from './page_bench_fixtures.ts';

const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const babelScript = readFileSync(createRequire(new URL('../web/package.json', import.meta.url)).resolve('@babel/standalone/babel.min.js'), 'utf8');

function generatedComponent(lines: number): string {
  const out: string[] = ["import { useState } from 'react';", ''];
  let parts = 0;
  while (out.length < lines - 12) {
    out.push(
      `type Props${parts} = { label: string; count?: number };`,
      `export function Part${parts}({ label, count = ${parts} }: Props${parts}) {`,
      `  const [open, setOpen] = useState<boolean>(false);`,
      `  return (`,
      `    <section className="p-2 border" onClick={() => setOpen(!open)}>`,
      `      <h2 className="font-bold">{label} {count}</h2>`,
      `      {open ? <p>open</p> : null}`,
      `    </section>`,
      `  );`,
      `}`,
    );
    parts++;
  }
  out.push('export default function All() {', '  return (', '    <main id="done">');
  for (let i = 0; i < parts; i++) out.push(`      <Part${i} label="part" />`);
  out.push('    </main>', '  );', '}');
  return out.join('\n');
}

async function application(harness: BrowserHarness, cdn: ModuleCdn, source: string): Promise<number> {
  const { page } = await harness.openPage('/', { storage: { 'tiru.componentPreviewCdn': cdn.url } });
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.evaluate((text) => {
    window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/bench');
    window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile('/bench/big.tsx', new TextEncoder().encode(text));
  }, source);
  const start = Date.now();
  await page.evaluate(() => window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/bench/big.tsx']));
  await page.frameLocator('iframe[data-tiru-view="ReactPreview"]').locator('#done section').first().waitFor({ timeout: 300_000 });
  const elapsed = Date.now() - start;
  await page.close();
  return elapsed;
}

async function floor(harness: BrowserHarness, source: string): Promise<{ transformMs: number; babelHeapMb: number }> {
  const { page } = await harness.openPage('/');
  const before = await heapMb(page);
  await page.addScriptTag({ content: babelScript });
  const babelHeapMb = (await heapMb(page)) - before;
  const transformMs = await page.evaluate((text) => {
    const start = performance.now();
    (window as unknown as { Babel: { transform(s: string, o: unknown): unknown } }).Babel.transform(text, {
      filename: 'component.tsx',
      presets: [['typescript', { allExtensions: true, isTSX: true, onlyRemoveTypeImports: true }], ['react', { runtime: 'automatic' }]],
    });
    return performance.now() - start;
  }, source);
  await page.close();
  return { transformMs, babelHeapMb };
}

let harness: BrowserHarness;
let cdn: ModuleCdn | null;
beforeAll(async () => {
  [harness, cdn] = await Promise.all([startBrowserHarness(), startReactModuleCdn()]);
}, 300_000);
afterAll(async () => {
  await Promise.all([harness?.close(), cdn?.close()]);
});

test('component preview: open to first paint of a 2,000-line TSX, against Babel.transform alone', async () => {
  if (!cdn) throw new Error('react@18.3.1 could not be fetched from the registry');
  const source = generatedComponent(2000);
  const ours: number[] = [];
  const floors: Array<{ transformMs: number; babelHeapMb: number }> = [];
  for (let i = 0; i < runs; i++) {
    ours.push(await application(harness, cdn, source));
    floors.push(await floor(harness, source));
  }
  console.table({
    'open to first paint (ms)': { ours: median(ours), floor: median(floors.map((f) => f.transformMs)) },
    'heap of loaded Babel (MB)': { ours: '', floor: median(floors.map((f) => f.babelHeapMb)).toFixed(1) },
  });
});
