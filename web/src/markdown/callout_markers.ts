// Alert markers of top-level callouts ("> [!NOTE]") in Markdown quotes.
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
