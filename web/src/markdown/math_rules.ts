// Markdown rules for TeX between dollar signs: "$x$" inline, "$$ ... $$" as a block. The
// renderer turns the placeholders into KaTeX output after sanitising.
import type { MarkdownIt, StateBlock, StateInline } from 'markdown-it';

function closingDollar(source: string, from: number, end: number): number {
  for (let index = from; index < end; index += 1) {
    if (source[index] !== '$') continue;
    let backslashes = 0;
    for (let back = index - 1; back >= from && source[back] === '\\'; back -= 1) backslashes += 1;
    if (backslashes % 2 === 0) return index;
  }
  return -1;
}

function mathInline(state: StateInline, silent: boolean): boolean {
  const { src, pos, posMax } = state;
  if (src[pos] !== '$') return false;
  const next = src[pos + 1];
  if (next === undefined || next === '$' || /\s/.test(next)) return false;
  const close = closingDollar(src, pos + 1, posMax);
  if (close === -1 || close === pos + 1 || /\s/.test(src[close - 1]!)) return false;
  if (!silent) {
    const token = state.push('math_inline', 'span', 0);
    token.content = src.slice(pos + 1, close);
    token.markup = '$';
  }
  state.pos = close + 1;
  return true;
}

function lineText(state: StateBlock, line: number): string {
  return state.src.slice(state.bMarks[line]! + state.tShift[line]!, state.eMarks[line]);
}

function mathBlock(state: StateBlock, startLine: number, endLine: number, silent: boolean): boolean {
  if (state.sCount[startLine]! - state.blkIndent >= 4) return false;
  const first = lineText(state, startLine);
  if (!first.startsWith('$$')) return false;
  const rest = first.slice(2);
  const sameLineClose = rest.indexOf('$$');
  let content: string;
  let nextLine = startLine + 1;
  if (sameLineClose !== -1) {
    content = rest.slice(0, sameLineClose).trim();
  } else {
    if (rest.trim() !== '') return false;
    let closeLine = startLine + 1;
    while (closeLine < endLine && lineText(state, closeLine).trim() !== '$$') closeLine += 1;
    if (closeLine >= endLine) return false;
    content = state.getLines(startLine + 1, closeLine, state.tShift[startLine]!, false).replace(/\n$/, '');
    nextLine = closeLine + 1;
  }
  if (silent) return true;
  const token = state.push('math_block', 'div', 0);
  token.block = true;
  token.content = content;
  token.map = [startLine, nextLine];
  token.markup = '$$';
  state.line = nextLine;
  return true;
}

export function mathRules(md: MarkdownIt): void {
  const escape = md.utils.escapeHtml;
  md.inline.ruler.before('escape', 'harnic_math_inline', mathInline);
  md.block.ruler.before('fence', 'harnic_math_block', mathBlock, { alt: ['paragraph', 'reference', 'blockquote', 'list'] });
  md.renderer.rules.math_inline = (tokens, index) => `<span class="md-math md-math-inline" data-md-math="${escape(tokens[index]!.content)}"></span>`;
  md.renderer.rules.math_block = (tokens, index) => `<div class="md-math md-math-block" data-md-math="${escape(tokens[index]!.content)}" data-display="true"></div>\n`;
}
