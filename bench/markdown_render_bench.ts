// The Markdown reading view against markdown-it alone with the same plugins, in Debian's Chromium
// (see web/test/browser/bench.config.ts for how to run it):
// - a generated 5 MB Markdown file with headings, emphasis, lists, code, tables, mathematics,
//   callouts and footnotes;
// - time from the open to the first paint of the rendered document, and the JavaScript heap
//   it added;
// - the floor: the same markdown-it set-up rendering into a bare page, to its first paint.
import { startBrowserHarness } from '../web/test/browser/browser_harness.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { heapMb, median, timeViewOpen } from './page_bench_fixtures.ts';
import { generatedMarkdown } from './generated_markdown.ts';

const TARGET_BYTES = Number(process.env.TIRU_BENCH_MB ?? 5) * 1024 * 1024;
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

function section(index: number): string {
  return [
    `## Section ${index}`,
    `Paragraph ${index} with *emphasis*, **strong**, \`code\`, a [link](https://example.com/${index}), 中文**强调**文本 and a note[^n${index}].`,
    `* item ${index} one\n* [x] done ${index}\n  * nested`,
    '```ts\nconst value = ' + index + ';\n```',
    `| a | b |\n|---|---|\n| ${index} | $x^${index % 9}$ |`,
    `> [!NOTE]\n> callout ${index}`,
    `[^n${index}]: Footnote ${index}.`,
  ].join('\n\n');
}

const generated = (): string => `# Bench\n\n${generatedMarkdown(TARGET_BYTES, section)}\n# Bench end\n`;

test('Markdown reading view against markdown-it alone', async () => {
  const text = generated();
  const bytes = new TextEncoder().encode(text);
  const floorScript = await bundleForPage('../bench/markdown_render_floor.ts', 'MarkdownFloor');
  const harness = await startBrowserHarness();
  const samples: Record<string, number[]> = { view: [], viewHeap: [], floor: [], floorHeap: [] };
  try {
    for (let run = 0; run < runs; run++) {
      const { page, ms, heapMb: viewHeap } = await timeViewOpen(harness, bytes, 'big.md', { selector: '[data-tiru-view="MarkdownReader"] #bench-end' });
      samples.view!.push(ms);
      samples.viewHeap!.push(viewHeap);
      await page.close();

      const floor = (await harness.openPage('/')).page;
      await floor.route('**/bench-data/big.md', (route) => route.fulfill({ status: 200, body: Buffer.from(bytes) }));
      await floor.addScriptTag({ content: floorScript });
      const floorBefore = await heapMb(floor);
      samples.floor!.push(
        await floor.evaluate(async () => {
          const api = (window as unknown as { MarkdownFloor: { rendererParser(): { render(source: string): string } } }).MarkdownFloor;
          const source = await (await fetch('/bench-data/big.md')).text();
          document.body.replaceChildren();
          const host = document.createElement('div');
          document.body.append(host);
          const start = performance.now();
          host.innerHTML = api.rendererParser().render(source);
          await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
          return performance.now() - start;
        }),
      );
      samples.floorHeap!.push((await heapMb(floor)) - floorBefore);
      await floor.close();
    }
  } finally {
    await harness.close();
  }
  const m = (key: string) => median(samples[key]!);
  console.log(
    [
      `Markdown reading view, ${(bytes.length / 1024 / 1024).toFixed(1)} MB (median of ${runs}):`,
      `  view to first paint: ${m('view').toFixed(0)} ms, heap +${m('viewHeap').toFixed(1)} MB`,
      `  floor, markdown-it with the same plugins: ${m('floor').toFixed(0)} ms, heap +${m('floorHeap').toFixed(1)} MB (ratio ${(m('view') / m('floor')).toFixed(2)})`,
    ].join('\n'),
  );
});
