// Word documents read through mammoth, after the package passed the ZIP-bomb guard.
import mammoth from 'mammoth';
import { guardOfficePackage } from '../workers/office_zip_guard';
import { htmlToMarkdown } from './html_to_markdown';
import { htmlPage } from './markdown_html_page';

const STYLE_MAP = [
  "p[style-name='Title'] => h1.docx-title:fresh",
  "p[style-name='Subtitle'] => p.docx-subtitle:fresh",
  "p[style-name='Quote'] => blockquote:fresh",
  "r[style-name='Strong'] => strong",
  "r[style-name='Emphasis'] => em",
];

const PAGE_STYLE = `:root{color-scheme:light}
*,*::before,*::after{box-sizing:border-box}
body{max-width:900px;margin:40px auto;padding:0 24px;font-family:-apple-system,BlinkMacSystemFont,"Segoe UI","PingFang SC","Noto Sans CJK SC",sans-serif;line-height:1.7;color:var(--ink,#24211d);background:#fff}
h1,h2,h3,h4{line-height:1.25;margin:1.35em 0 .55em}
p{margin:.65em 0}
.docx-subtitle{font-size:1.15em;color:#68635c}
blockquote{margin:1em 0;padding:.4em 1em;border-left:4px solid #9aa88f;color:#5d6258;background:#f6f7f3}
ul,ol{padding-left:1.6em}
table{width:100%;border-collapse:collapse;table-layout:fixed;margin:14px 0}
td,th{border:1px solid var(--c-mute-79,#b8b2aa);padding:9px 11px;vertical-align:top;overflow-wrap:anywhere;font-size:14px}
img{max-width:100%}
@media print{body{max-width:none;margin:0;padding:0}a{color:inherit;text-decoration:none}}`;

// mammoth's page build reads `arrayBuffer`, its Node build (the unit tests) `buffer`.
function input(bytes: Uint8Array): { arrayBuffer: ArrayBuffer } {
  guardOfficePackage(bytes);
  const copy = bytes.slice();
  return { arrayBuffer: copy.buffer, buffer: copy } as { arrayBuffer: ArrayBuffer };
}

async function docxHtml(bytes: Uint8Array): Promise<string> {
  const result = await mammoth.convertToHtml(input(bytes), { styleMap: STYLE_MAP, ignoreEmptyParagraphs: false });
  return result.value;
}

export async function docxToHtmlPage(bytes: Uint8Array): Promise<string> {
  return htmlPage(PAGE_STYLE, await docxHtml(bytes));
}

export async function docxToMarkdown(bytes: Uint8Array): Promise<string> {
  return htmlToMarkdown(await docxHtml(bytes));
}

export async function docxToText(bytes: Uint8Array): Promise<string> {
  const result = await mammoth.extractRawText(input(bytes));
  return result.value.trim() + '\n';
}
