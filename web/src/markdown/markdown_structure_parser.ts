// The Markdown parser that reads a file's block structure: HTML on, no link detection and
// no typographic replacements, so that what it sees is what the file says.
import markdownIt, { type MarkdownIt } from 'markdown-it';
import cjkFriendly from 'markdown-it-cjk-friendly';

let parser: MarkdownIt | null = null;

export function structureParser(): MarkdownIt {
  if (parser) return parser;
  parser = markdownIt({ html: true, linkify: false, typographer: false }).use(cjkFriendly);
  // Nothing parsed here is shown: a link the renderer would refuse (an SVG or bitmap data
  // URI, say) is still a link or an image in the file's structure.
  parser.validateLink = () => true;
  return parser;
}
