// Lines cut where the Markdown parser cuts them: at CR LF, LF or a lone CR. Each line
// keeps its own ending, so joining the lines gives the text back.
const LINE = /[^\r\n]*(?:\r\n|\n|\r)|[^\r\n]+$/g;

export function splitLines(text: string): string[] {
  return text.match(LINE) ?? [];
}

export function lineEnding(line: string): string {
  return /\r\n$|\n$|\r$/.exec(line)?.[0] ?? '';
}

// The ending a file mostly writes with: that of its first line, LF when it has none.
export function dominantLineEnding(text: string): string {
  return /\r\n|\n|\r/.exec(text)?.[0] ?? '\n';
}

export function withLineEnding(text: string, ending: string): string {
  return ending === '\n' ? text : text.replace(/\r\n|\n|\r/g, ending);
}

export function isBlankLine(line: string): boolean {
  return line.trim() === '';
}
