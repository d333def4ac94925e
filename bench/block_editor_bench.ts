// The block editor on a generated 2 MB Markdown document, in Debian's Chromium (see
// web/test/browser/bench.config.ts for how to run it):
// - key press to paint while typing into the editing view of the program (change reporting,
//   per-block writing and the round trip included), against ProseMirror alone holding the
//   same document in the same schema (the floor);
// - opening: the editor kit made on the text until its first paint, and the program's Edit
//   button until the editor is painted, against markdown-it's parse alone (the floor);
// - the JavaScript heap each adds, after a garbage collection.
import type { Page } from 'playwright-core';
import { startBrowserHarness, type BrowserHarness } from '../web/test/browser/browser_harness.ts';
import { blockEditor } from '../web/test/browser/block_editor_page.ts';
import { bundleForPage } from '../web/test/page_bundle.ts';
import { generatedMarkdown } from './generated_markdown.ts';
import { heapMb, median, RECORD_KEYS } from './page_bench_fixtures.ts';

const TARGET_BYTES = Number(process.env.TIRU_BENCH_MB ?? 2) * 1024 * 1024;
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);
const keys = Number(process.env.TIRU_BENCH_KEYS ?? 30);
const gapMs = 60;

// A long document as people write them: every section has prose, a list and code; every
// fifth a callout and every tenth a table (each table is a heavy view of its own).
function section(index: number): string {
  return [
    `## Section ${index}`,
    `Paragraph ${index} with *emphasis*, **strong**, \`code\`, a [link](https://example.com/${index}) and 中文**强调**文本.`,
    `- item ${index} one\n- [x] done ${index}\n  - nested`,
    '```ts\nconst value = ' + index + ';\n```',
    `A second paragraph with inline mathematics $x^${index % 9}$ and more words to read through.`,
    ...(index % 10 === 0 ? [`| a | b |\n| - | - |\n| ${index} | $x^${index % 9}$ |`] : []),
    ...(index % 5 === 0 ? [`> [!NOTE]\n> callout ${index}`] : []),
  ].join('\n\n');
}

const generated = (): string => `# Bench\n\n${generatedMarkdown(TARGET_BYTES, section)}`;

async function typeKeys(page: Page): Promise<number[]> {
  await page.evaluate(RECORD_KEYS);
  for (let i = 0; i < keys; i++) {
    await page.keyboard.press(String.fromCharCode(97 + (i % 26)));
    await page.waitForTimeout(gapMs);
  }
  await page.waitForTimeout(500);
  return page.evaluate(() => (window as unknown as { keyTimes: number[] }).keyTimes);
}

// The caret at the end of the paragraph of a section in the middle of the document.
async function caretInMiddle(page: Page, root: string): Promise<void> {
  const target = page.locator(`${root} p`, { hasText: /^Paragraph 2\d\d with/ }).first();
  await target.scrollIntoViewIfNeeded();
  await target.click();
  await page.keyboard.press('End');
}

async function bareFrame(harness: BrowserHarness, script: string, text: string): Promise<Page> {
  const { page } = await harness.openPage('/');
  await page.route('**/bench-data/big.md', (route) => route.fulfill({ status: 200, body: text }));
  await page.addScriptTag({ content: script });
  await page.evaluate(async () => {
    (window as unknown as { benchText: string }).benchText = await (await fetch('/bench-data/big.md')).text();
    document.body.replaceChildren();
  });
  return page;
}

interface Api {
  openKit(host: HTMLElement, markdown: string): Promise<{ view: { state: { doc: unknown } } }>;
  plainProseMirror(host: HTMLElement, doc: unknown): unknown;
  markdownItParse(markdown: string): number;
}

// Made in a bare page until the next frame is painted: answers the time and the heap added.
async function timeInBarePage(harness: BrowserHarness, script: string, text: string, what: 'kit' | 'markdown-it'): Promise<{ ms: number; heap: number; page: Page }> {
  const page = await bareFrame(harness, script, text);
  const before = await heapMb(page);
  const ms = await page.evaluate(async (kind) => {
    const api = (window as unknown as { BlockEditorBench: Api }).BlockEditorBench;
    const { benchText } = window as unknown as { benchText: string };
    const host = document.createElement('div');
    host.id = 'bench-host';
    document.body.append(host);
    const start = performance.now();
    if (kind === 'kit') (window as unknown as { benchKit: unknown }).benchKit = await api.openKit(host, benchText);
    else (window as unknown as { benchTokens: number }).benchTokens = api.markdownItParse(benchText);
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    return performance.now() - start;
  }, what);
  return { ms, heap: (await heapMb(page)) - before, page };
}

async function editInProgram(harness: BrowserHarness, text: string): Promise<{ openMs: number; heap: number; times: number[] }> {
  const { page } = await harness.openPage('/');
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.locator('[data-tiru-topbar]').waitFor();
  await page.route('**/bench-data/big.md', (route) => route.fulfill({ status: 200, body: text }));
  await page.evaluate(async () => {
    const data = new Uint8Array(await (await fetch('/bench-data/big.md')).arrayBuffer());
    window.__TIRU_FAKE_BRIDGE__!.core.fs.makeDirs('/bench');
    window.__TIRU_FAKE_BRIDGE__!.core.fs.writeFile('/bench/big.md', data);
    void window.__TIRU_FAKE_BRIDGE__!.handOverFiles(['/bench/big.md']);
  });
  await page.locator('[data-tiru-view="MarkdownReader"]').waitFor({ timeout: 600_000 });
  const before = await heapMb(page);
  // Pressed from inside the page: the press waits for nothing while the editor is made.
  await page.evaluate(() => {
    const edit = Array.from(document.querySelectorAll<HTMLButtonElement>('[data-tiru-topbar] button')).find((button) => button.textContent === 'Edit')!;
    (window as unknown as { editStart: number }).editStart = performance.now();
    setTimeout(() => edit.click(), 0);
  });
  await blockEditor(page).locator('p').first().waitFor({ timeout: 600_000 });
  const openMs = await page.evaluate(async () => {
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    return performance.now() - (window as unknown as { editStart: number }).editStart;
  });
  const heap = (await heapMb(page)) - before;
  await caretInMiddle(page, '[data-tiru-view="BlockEditor"] .ProseMirror');
  const times = await typeKeys(page);
  await page.close();
  return { openMs, heap, times };
}

// The kit's document, read by the kit, handed to a bare ProseMirror in its place.
async function typeIntoFloor(harness: BrowserHarness, script: string, text: string): Promise<number[]> {
  const { page } = await timeInBarePage(harness, script, text, 'kit');
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.evaluate(() => {
    const api = (window as unknown as { BlockEditorBench: Api }).BlockEditorBench;
    const { benchKit } = window as unknown as { benchKit: { view: { state: { doc: unknown } } } };
    const doc = benchKit.view.state.doc;
    document.body.replaceChildren();
    const host = document.createElement('div');
    host.id = 'floor-host';
    document.body.append(host);
    api.plainProseMirror(host, doc);
  });
  await caretInMiddle(page, '#floor-host .ProseMirror');
  const times = await typeKeys(page);
  await page.close();
  return times;
}

const percentile = (values: number[], share: number) => [...values].sort((a, b) => a - b)[Math.floor(values.length * share)]!;

test('block editor on 2 MB of Markdown against ProseMirror and markdown-it alone', async () => {
  const text = generated();
  const script = await bundleForPage('../bench/block_editor_floor.ts', 'BlockEditorBench');
  const harness = await startBrowserHarness();
  const samples: Record<string, number[]> = { kit: [], kitHeap: [], parse: [], parseHeap: [], edit: [], editHeap: [], keys: [], floorKeys: [] };
  try {
    for (let run = 0; run < runs; run++) {
      const kit = await timeInBarePage(harness, script, text, 'kit');
      samples.kit!.push(kit.ms);
      samples.kitHeap!.push(kit.heap);
      await kit.page.close();
      const parse = await timeInBarePage(harness, script, text, 'markdown-it');
      samples.parse!.push(parse.ms);
      samples.parseHeap!.push(parse.heap);
      await parse.page.close();
      const program = await editInProgram(harness, text);
      samples.edit!.push(program.openMs);
      samples.editHeap!.push(program.heap);
      samples.keys!.push(...program.times);
      samples.floorKeys!.push(...(await typeIntoFloor(harness, script, text)));
      console.log(`run ${run + 1}: kit ${kit.ms.toFixed(0)} ms, markdown-it ${parse.ms.toFixed(0)} ms, Edit ${program.openMs.toFixed(0)} ms`);
    }
  } finally {
    await harness.close();
  }
  const m = (key: string) => median(samples[key]!);
  console.log(
    [
      `Block editor, ${(text.length / 1024 / 1024).toFixed(1)} MB of Markdown (medians of ${runs} runs, ${keys} keys each, one every ~${gapMs} ms):`,
      `  key to paint in the program: median ${m('keys').toFixed(0)} ms, 90th percentile ${percentile(samples.keys!, 0.9).toFixed(0)} ms`,
      `  floor, ProseMirror alone with the same schema: median ${m('floorKeys').toFixed(0)} ms, 90th percentile ${percentile(samples.floorKeys!, 0.9).toFixed(0)} ms`,
      `  opening, the editor kit to first paint: ${m('kit').toFixed(0)} ms, heap +${m('kitHeap').toFixed(1)} MB`,
      `  opening, the program's Edit button to the painted editor: ${m('edit').toFixed(0)} ms, heap +${m('editHeap').toFixed(1)} MB`,
      `  floor, markdown-it's parse alone: ${m('parse').toFixed(0)} ms, heap +${m('parseHeap').toFixed(1)} MB (kit ratio ${(m('kit') / m('parse')).toFixed(1)})`,
    ].join('\n'),
  );
}, 3_600_000);
