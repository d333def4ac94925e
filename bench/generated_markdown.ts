// Generated Markdown for the benchmarks: numbered sections, one after another, until the text
// reaches the size asked for.
export function generatedMarkdown(targetBytes: number, section: (index: number) => string): string {
  const sections: string[] = [];
  let size = 0;
  for (let index = 0; size < targetBytes; index += 1) {
    const text = section(index);
    sections.push(text);
    size += Buffer.byteLength(text) + 2;
  }
  return sections.join('\n\n') + '\n';
}
