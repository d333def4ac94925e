// Code fences: highlighted by highlight.js when it knows the language, and with metadata
// (title, line numbers, highlighted lines) as a figure of numbered lines.
import hljs from 'highlight.js';
import type { MarkdownIt } from 'markdown-it';
import { parseFenceInfo } from './fence_info.ts';

const escapeCode = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

export function highlightCode(code: string, language: string): string {
  if (language === '' || !hljs.getLanguage(language)) return escapeCode(code);
  try {
    return hljs.highlight(code, { language, ignoreIllegals: true }).value;
  } catch {
    return escapeCode(code);
  }
}

// markdown-it's highlight callback: the whole pre element, so that markdown-it adds nothing.
export function highlightBlock(code: string, language: string): string {
  return `<pre class="hljs"><code>${highlightCode(code, language)}</code></pre>`;
}

function figure(content: string, info: string): string {
  const fence = parseFenceInfo(info);
  const language = fence.language.replace(/[^A-Za-z0-9_+-]/g, '');
  const body = content.endsWith('\n') ? content.slice(0, -1) : content;
  const lines = body.split('\n').map((line, index) => {
    const number = index + 1;
    const classes = fence.highlightedLines.has(number) ? 'md-code-line is-highlighted' : 'md-code-line';
    return `<span class="${classes}" data-line="${number}">${highlightCode(line, language)}</span>`;
  });
  const caption =
    fence.title !== null || language !== ''
      ? `<figcaption>${fence.title !== null ? `<span class="md-code-title">${escapeCode(fence.title)}</span>` : ''}${language !== '' ? `<span class="md-code-language">${language}</span>` : ''}</figcaption>`
      : '';
  const figureClass = fence.showLineNumbers ? 'md-code-block has-line-numbers' : 'md-code-block';
  const codeClass = language !== '' ? ` class="language-${language}"` : '';
  return `<figure class="${figureClass}">${caption}<pre class="hljs"><code${codeClass}>${lines.join('\n')}${content.endsWith('\n') ? '\n' : ''}</code></pre></figure>\n`;
}

export function fenceRendering(md: MarkdownIt): void {
  const plain = md.renderer.rules.fence!;
  md.renderer.rules.fence = (tokens, index, options, env, self) => {
    const token = tokens[index]!;
    return parseFenceInfo(token.info).hasMetadata ? figure(token.content, token.info) : plain(tokens, index, options, env, self);
  };
}
