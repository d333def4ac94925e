// Syntax in a Markdown text that the visual editor cannot write back as it was.
import { stripAdvancedTables } from './advanced_table.ts';
import { checkAlignedParagraphs } from './aligned_paragraphs.ts';
import { checkControlledInline } from './controlled_tags.ts';
import { splitFrontMatter } from './front_matter.ts';
import { stripLayouts } from './layout_columns.ts';
import { IMAGE_RATIO_COMMENT } from './markdown_blocks.ts';

export type RewriteRisk = 'front-matter' | 'fence-metadata' | 'footnotes' | 'toc' | 'directives' | 'raw-html';

export interface RewriteRisks {
  risks: RewriteRisk[];
}

export const RISK_TEXT_KEYS = {
  'front-matter': 'riskFrontMatter',
  'fence-metadata': 'riskFenceMetadata',
  footnotes: 'riskFootnotes',
  toc: 'riskToc',
  directives: 'riskDirectives',
  'raw-html': 'riskRawHtml',
} as const satisfies Record<RewriteRisk, string>;

const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const FOOTNOTE = /\[\^[^\s\]]+\]/;
const TOC = /^\s*(?:\[toc\]|\[\[toc\]\])\s*$/i;
const DIRECTIVE = /^\s*:{3,}/;
const BREAK_LINE = /^ {0,3}<br ?\/?>\s*$|^ {0,3}<br >\s*$/;

function hasRawHtml(text: string): boolean {
  const withoutLayouts = stripLayouts(text);
  if (!withoutLayouts.ok) return true;
  const withoutTables = stripAdvancedTables(withoutLayouts.text);
  if (!withoutTables.ok) return true;
  const aligned = checkAlignedParagraphs(withoutTables.text);
  if (!aligned.ok) return true;
  return !checkControlledInline(aligned.text).controlled;
}

// Drops the editor's empty paragraphs: a lone <br> between blank lines or at either end.
function withoutEmptyParagraphs(lines: string[]): string[] {
  return lines.filter((line, index) => {
    if (!BREAK_LINE.test(line)) return true;
    const before = index === 0 || lines[index - 1]!.trim() === '';
    const after = index === lines.length - 1 || lines[index + 1]!.trim() === '';
    return !(before && after);
  });
}

export function analyseRewriteRisks(text: string): RewriteRisks {
  const risks = new Set<RewriteRisk>();
  const split = splitFrontMatter(text);
  if (split.frontMatter) risks.add('front-matter');
  const kept: string[] = [];
  let fence: { char: string; length: number } | null = null;
  for (const line of split.body.split(/\r\n|\n|\r/)) {
    if (fence) {
      const close = /^ {0,3}(`{3,}|~{3,})\s*$/.exec(line);
      if (close && close[1]![0] === fence.char && close[1]!.length >= fence.length) fence = null;
      continue;
    }
    const open = FENCE_OPEN.exec(line);
    if (open && !(open[1]![0] === '`' && open[2]!.includes('`'))) {
      fence = { char: open[1]![0]!, length: open[1]!.length };
      if (open[2]!.trim().split(/\s+/).length > 1) risks.add('fence-metadata');
      continue;
    }
    if (IMAGE_RATIO_COMMENT.test(line)) {
      kept.push('');
      continue;
    }
    if (FOOTNOTE.test(line)) risks.add('footnotes');
    if (TOC.test(line)) risks.add('toc');
    if (DIRECTIVE.test(line)) risks.add('directives');
    kept.push(line);
  }
  if (hasRawHtml(withoutEmptyParagraphs(kept).join('\n'))) risks.add('raw-html');
  return { risks: [...risks] };
}
