// The floor for the Markdown reading view: markdown-it with the renderer's own plugins,
// its HTML set into the page unsanitised.
export { rendererParser } from '../web/src/markdown/markdown_renderer_parser';
