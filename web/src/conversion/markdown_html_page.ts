// Markdown as one self-contained HTML page, styled as the reading view.
import codeTheme from 'highlight.js/styles/atom-one-dark.min.css?raw';
import { renderMarkdown } from '../markdown/render_markdown';
import { lightOrDark, themeColour } from '../capture/theme_colour';
import { pdfThemeColours } from '../workers/pdf/pdf_theme';
import readingSheet from '../markdown/reading_theme.css?raw';
import { katexPageStyle } from './katex_page_style';

// The frame of every exported page: Chinese language, UTF-8, a viewport and one style sheet.
export function htmlPage(style: string, body: string): string {
  return `<!doctype html>
<html lang="zh">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
${style}
</style>
</head>
<body>
${body}
</body>
</html>
`;
}

export async function markdownToHtmlPage(markdown: string): Promise<string> {
  const rendered = renderMarkdown(markdown);
  const colours = pdfThemeColours();
  // The text takes the theme's ink too: the paper is dark in the dark theme.
  const ink = themeColour('--fg', lightOrDark('#22211f', '#dcdad5'));
  const muted = themeColour('--muted', lightOrDark('#8b877f', '#98948c'));
  const style = [
    `:root{--c-bg-3:${colours.paper};--accent:${colours.accent};--accent-soft:${colours.accentSoft};--accent-deep:${colours.accentDeep};--hairline:${colours.hairline};--fg:${ink};--muted:${muted}}`,
    'html,body{margin:0;background:var(--c-bg-3)}',
    readingSheet,
    codeTheme,
    await katexPageStyle(rendered.includes('class="katex')),
  ].join('\n');
  return htmlPage(style, `<div class="md-theme-minimal">${rendered}</div>`);
}
