// Footnote references "[^label]" for labels that have a definition; the first reference to
// a label gives it the next number, each reference counts its occurrence.
import type { MarkdownIt, StateInline } from 'markdown-it';

export interface FootnoteEnvironment {
  definitions: Map<string, string>;
  numbers: Map<string, number>;
  referenceCounts: Map<string, number>;
}

export function footnoteEnvironment(definitions: Map<string, string>): FootnoteEnvironment {
  return { definitions, numbers: new Map(), referenceCounts: new Map() };
}

// Labels in number order: referenced ones first, then the others in definition order.
export function numberedLabels(footnotes: FootnoteEnvironment): string[] {
  for (const label of footnotes.definitions.keys()) {
    if (!footnotes.numbers.has(label)) footnotes.numbers.set(label, footnotes.numbers.size + 1);
  }
  return [...footnotes.numbers.entries()].sort((a, b) => a[1] - b[1]).map(([label]) => label);
}

function footnoteReference(state: StateInline, silent: boolean): boolean {
  const footnotes = (state.env as { footnotes?: FootnoteEnvironment }).footnotes;
  if (!footnotes || !state.src.startsWith('[^', state.pos)) return false;
  const match = /^\[\^([^\s\]]+)\]/.exec(state.src.slice(state.pos, state.posMax));
  if (!match || !footnotes.definitions.has(match[1]!)) return false;
  if (!silent) {
    const label = match[1]!;
    if (!footnotes.numbers.has(label)) footnotes.numbers.set(label, footnotes.numbers.size + 1);
    const occurrence = (footnotes.referenceCounts.get(label) ?? 0) + 1;
    footnotes.referenceCounts.set(label, occurrence);
    const token = state.push('footnote_ref', 'sup', 0);
    token.meta = { number: footnotes.numbers.get(label)!, occurrence };
  }
  state.pos += match[0].length;
  return true;
}

export function footnoteReferenceRule(md: MarkdownIt): void {
  md.inline.ruler.before('image', 'harnic_footnote_ref', footnoteReference);
  md.renderer.rules.footnote_ref = (tokens, index) => {
    const { number, occurrence } = tokens[index]!.meta as { number: number; occurrence: number };
    const id = occurrence > 1 ? `fnref-${number}-${occurrence}` : `fnref-${number}`;
    return `<sup class="footnote-ref" id="${id}"><a href="#fn-${number}" role="doc-noteref">${number}</a></sup>`;
  };
}
