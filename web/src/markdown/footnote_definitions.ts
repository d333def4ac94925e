// Footnote definitions taken out of a Markdown body before it is parsed: "[^label]: text"
// outside fenced code, continued by lines indented two or more spaces or a tab.
export interface FootnoteDefinitions {
  body: string;
  // Label to its Markdown text, in definition order; the first definition of a label wins.
  definitions: Map<string, string>;
}

const DEFINITION = /^( {0,3})\[\^([^\s\]]+)\]:[ \t]*(.*)$/;
const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const CONTINUATION = /^(?: {2,}|\t)/;

function removeIndent(line: string, indent: number): string {
  if (line.startsWith('\t')) return line.slice(1);
  const spaces = /^ */.exec(line)![0].length;
  return line.slice(Math.min(spaces, indent + 4));
}

export function extractFootnoteDefinitions(body: string): FootnoteDefinitions {
  const lines = body.split('\n');
  const kept: string[] = [];
  const definitions = new Map<string, string>();
  let fence: string | null = null;
  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index]!;
    const fenceMatch = FENCE.exec(line);
    if (fence !== null) {
      if (fenceMatch && fenceMatch[1]![0] === fence[0] && fenceMatch[1]!.length >= fence.length && line.trim() === fenceMatch[1]!.trim()) fence = null;
      kept.push(line);
      continue;
    }
    if (fenceMatch) {
      fence = fenceMatch[1]!;
      kept.push(line);
      continue;
    }
    const definition = DEFINITION.exec(line);
    if (!definition) {
      kept.push(line);
      continue;
    }
    const indent = definition[1]!.length;
    const text = [definition[3]!];
    while (index + 1 < lines.length) {
      const next = lines[index + 1]!;
      if (CONTINUATION.test(next) && next.trim() !== '') text.push(removeIndent(next, indent));
      else if (next.trim() === '' && CONTINUATION.test(lines[index + 2] ?? '') && lines[index + 2]!.trim() !== '') text.push('');
      else break;
      index += 1;
    }
    if (!definitions.has(definition[2]!)) definitions.set(definition[2]!, text.join('\n'));
  }
  return { body: kept.join('\n'), definitions };
}
