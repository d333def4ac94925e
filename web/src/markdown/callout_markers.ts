// Alert markers of top-level callouts ("> [!NOTE]") in Markdown quotes.
import type { MarkdownIt } from 'markdown-it';

const CALLOUT_MARKER = /^( {0,3}> ?)\s*\\?\[!(?:NOTE|TIP|IMPORTANT|WARNING|CAUTION)\]\s*$/i;
const QUOTE_LINE = /^ {0,3}>/;

// A callout marker directly followed by more quote text gets an empty quote line after it,
// so that the marker is a paragraph of its own.
export function separateCalloutMarkers(body: string): string {
  const lines = body.split('\n');
  const out: string[] = [];
  lines.forEach((line, index) => {
    out.push(line);
    const marker = CALLOUT_MARKER.exec(line);
    const next = lines[index + 1];
    if (marker && next !== undefined && QUOTE_LINE.test(next) && next.replace(/^ {0,3}> ?/, '').trim() !== '') out.push(marker[1]!.trimEnd());
  });
  return out.join('\n');
}

const MARKER_TEXT = /^\\?\[!(NOTE|TIP|IMPORTANT|WARNING|CAUTION)\]$/i;

// Core rule: a quote whose first child is a paragraph holding only a marker is a callout.
export function calloutRule(md: MarkdownIt): void {
  md.core.ruler.push('harnic_callout', (state) => {
    const tokens = state.tokens;
    tokens.forEach((token, index) => {
      if (token.type !== 'blockquote_open') return;
      const paragraph = tokens[index + 1];
      const inline = tokens[index + 2];
      if (paragraph?.type !== 'paragraph_open' || inline?.type !== 'inline') return;
      const marker = MARKER_TEXT.exec(inline.content.trim());
      if (!marker) return;
      token.attrJoin('class', `callout callout-${marker[1]!.toLowerCase()}`);
      paragraph.attrJoin('class', 'callout-tag');
    });
  });
}
