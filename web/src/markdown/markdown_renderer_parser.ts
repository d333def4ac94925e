// The markdown-it set-up of the renderer: HTML, link detection and typographic
// replacements on, the CJK-friendly emphasis rules, then the system's own rules.
import markdownIt, { type MarkdownIt } from 'markdown-it';
import cjkFriendly from 'markdown-it-cjk-friendly';
import { calloutRule } from './callout_markers.ts';
import { fenceRendering, highlightBlock } from './fence_rendering.ts';
import { footnoteReferenceRule } from './footnote_references.ts';
import { mathRules } from './math_rules.ts';

export const IMAGE_DATA_URI = /^data:image\/(?:png|jpeg|jpg|gif|webp|avif|bmp|x-icon);base64,/i;

let parser: MarkdownIt | null = null;

export function rendererParser(): MarkdownIt {
  if (parser) return parser;
  const md = markdownIt({ html: true, linkify: true, typographer: true, highlight: highlightBlock });
  const validateLink = md.validateLink.bind(md);
  md.validateLink = (url) => validateLink(url) || IMAGE_DATA_URI.test(url.trim());
  parser = md.use(cjkFriendly).use(calloutRule).use(mathRules).use(footnoteReferenceRule).use(fenceRendering);
  return parser;
}
