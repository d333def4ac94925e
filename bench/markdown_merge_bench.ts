// Writing one edited block back into a generated 5 MB Markdown file, against the floor of
// markdown-it parsing the same file once:
// - the first merge (the file text and the editor's first serialisation segmented and
//   signed, the edited text segmented, blocks matched and merged);
// - a later merge (the two segmentations cached, only the edited text segmented again);
// - the JavaScript heap after a garbage collection, before and after.
// Run: cd web && npx vitest run --config vitest.markdown_bench.config.ts
import { structureParser } from '../web/src/markdown/markdown_structure_parser.ts';
import { mergeEdited } from '../web/src/markdown/merge_edited.ts';
import { segmentMarkdown } from '../web/src/markdown/markdown_blocks.ts';
import { generatedMarkdown } from './generated_markdown.ts';

const TARGET_BYTES = Number(process.env.TIRU_BENCH_MB ?? 5) * 1024 * 1024;
const runs = Number(process.env.TIRU_BENCH_RUNS ?? 3);

function section(index: number): string {
  return [
    `## Section ${index}`,
    `Paragraph ${index} with *emphasis*, **strong**, \`code\`, a [link](https://example.com/${index}) and 中文文本 ${index}.`,
    `* item ${index} one\n* item ${index} two\n  * nested`,
    '```ts\nconst value = ' + index + ';\n```',
    `| a | b |\n|---|---|\n| ${index} | ${index * 2} |`,
    `> quoted ${index}`,
  ].join('\n\n');
}

const generated = (): string => generatedMarkdown(TARGET_BYTES, section);

function heapMb(): number {
  (globalThis as { gc?: () => void }).gc?.();
  return process.memoryUsage().heapUsed / 1024 / 1024;
}

function timed<T>(work: () => T): [T, number] {
  const start = performance.now();
  const result = work();
  return [result, performance.now() - start];
}

test('segmentation and merge of a 5 MB Markdown file with one edited block', () => {
  const file = generated();
  const baseline = segmentMarkdown(file).map((block) => (block.text + block.gap).trimEnd()).join('\n\n') + '\n';
  const blocks = segmentMarkdown(baseline).map((block) => (block.text + block.gap).trimEnd());
  const editedAt = (n: number) => blocks.map((text, index) => (index === Math.floor(blocks.length / 2) ? `Edited ${n}.` : text)).join('\n\n') + '\n';
  for (let run = 0; run < runs; run += 1) {
    const before = heapMb();
    const [, floorMs] = timed(() => structureParser().parse(file, {}));
    // New texts each run, so that the first merge finds nothing in the segmentation cache.
    const fileText = file + '\n'.repeat(run);
    const baselineText = baseline + '\n'.repeat(run);
    const [first, firstMs] = timed(() => mergeEdited(fileText, baselineText, editedAt(run)));
    const [, laterMs] = timed(() => mergeEdited(fileText, baselineText, editedAt(run + 100)));
    const after = heapMb();
    console.log(
      `run ${run + 1}: ${(file.length / 1024 / 1024).toFixed(1)} MB, ${blocks.length} blocks; markdown-it parse ${floorMs.toFixed(0)} ms; ` +
        `first merge ${firstMs.toFixed(0)} ms (${first.changedBlocks} changed); later merge ${laterMs.toFixed(0)} ms; heap ${before.toFixed(0)} -> ${after.toFixed(0)} MB`,
    );
  }
});
