// The info string of a code fence: language, title, highlighted lines, line numbers.
export interface FenceInfo {
  language: string;
  title: string | null;
  highlightedLines: Set<number>;
  showLineNumbers: boolean;
  hasMetadata: boolean;
}

const MAX_RANGE_AFTER_START = 500;
const TITLE = /(?:^|\s)(?:title|filename|file)=(?:"([^"]*)"|'([^']*)'|(\S+))/i;
const BRACKETED_TITLE = /(?:^|\s)\[([^\]]*)\](?=\s|$)/;
const BRACE_LINES = /\{([\d,\s-]+)\}/;
const NAMED_LINES = /(?:^|\s)(?:highlight|hl_lines)=(?:"([^"]*)"|'([^']*)'|(\S+))/i;
const LINE_NUMBER_WORD = /(?:^|\s)(?:linenos|line-numbers|showLineNumbers|:line-numbers)(?=\s|$)/;

function readLines(list: string): Set<number> {
  const lines = new Set<number>();
  for (const part of list.split(',')) {
    const match = /^\s*(\d+)\s*(?:-\s*(\d+)\s*)?$/.exec(part);
    if (!match) continue;
    const start = Number(match[1]);
    const end = Math.min(match[2] === undefined ? start : Number(match[2]), start + MAX_RANGE_AFTER_START);
    if (start < 1 || end < start) continue;
    for (let line = start; line <= end; line += 1) lines.add(line);
  }
  return lines;
}

export function parseFenceInfo(info: string): FenceInfo {
  const trimmed = info.trim();
  const language = /^[^\s{[]*/.exec(trimmed)![0];
  const metadata = trimmed.slice(language.length).trim();
  const titleMatch = TITLE.exec(metadata);
  const title = titleMatch ? (titleMatch[1] ?? titleMatch[2] ?? titleMatch[3]!) : (BRACKETED_TITLE.exec(metadata)?.[1] ?? null);
  const braces = BRACE_LINES.exec(metadata);
  const named = braces ? null : NAMED_LINES.exec(metadata);
  const list = braces?.[1] ?? named?.[1] ?? named?.[2] ?? named?.[3] ?? '';
  const highlightedLines = readLines(list);
  return { language, title, highlightedLines, showLineNumbers: LINE_NUMBER_WORD.test(metadata) || highlightedLines.size > 0, hasMetadata: metadata !== '' };
}
