// The one scrolling HTML document a book becomes.

export const escapeHtml = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// Only its own style and pictures (inline data or from the web) load in the frame.
const CONTENT_POLICY = "default-src 'none'; style-src 'unsafe-inline'; img-src data: http: https:";

function readingStyle(accent: string): string {
  return `
html, body { margin: 0; }
.epub-book { max-width: 720px; margin: 0 auto; padding: 52px 30px 96px; font-family: Georgia, "Songti SC", "Noto Serif SC", serif; font-size: 19px; line-height: 1.78; }
.epub-book img, .epub-book svg { max-width: 100%; height: auto; display: block; margin: 20px auto; }
.epub-book h1, .epub-book h2, .epub-book h3, .epub-book h4, .epub-book h5, .epub-book h6 { line-height: 1.32; }
.epub-book h1 { font-size: 1.7em; }
.epub-book h2 { font-size: 1.4em; }
.epub-book h3 { font-size: 1.18em; }
.epub-book p { margin: 0 0 1.05em; }
.epub-book blockquote { margin-left: 0; padding-left: 1em; border-left: 3px solid currentColor; }
.epub-book a { color: ${accent}; text-decoration: none; }
.epub-book table { border-collapse: collapse; }
.epub-book th, .epub-book td { border: 1px solid currentColor; padding: 6px 10px; }
`;
}

export function bookDocument(title: string, sections: string[], accent: string): string {
  return [
    '<!DOCTYPE html>',
    '<html lang="zh"><head><meta charset="utf-8">',
    `<meta http-equiv="Content-Security-Policy" content="${CONTENT_POLICY}">`,
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${escapeHtml(title)}</title>`,
    `<style>${readingStyle(accent)}</style>`,
    '</head><body><div class="epub-book">',
    sections.join('\n'),
    '</div></body></html>',
  ].join('\n');
}
