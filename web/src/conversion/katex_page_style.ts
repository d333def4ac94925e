// KaTeX's style sheet for a self-contained page: its font faces point at the WOFF2 files
// inlined as data URLs, loaded only for pages that show mathematics.
import katexSheet from 'katex/dist/katex.min.css?raw';

const fontFiles = import.meta.glob<string>('/node_modules/katex/dist/fonts/*.woff2', { query: '?inline', import: 'default' });

const FONT_FACE = /@font-face\{[^}]*\}/g;
const WOFF2_SOURCE = /url\(fonts\/([\w-]+)\.woff2\)/;
const SOURCES = /src:[^;}]*/;

async function inlinedFonts(): Promise<Map<string, string>> {
  const entries = await Promise.all(
    Object.entries(fontFiles).map(async ([path, load]) => [path.slice(path.lastIndexOf('/') + 1, -'.woff2'.length), await load()] as const),
  );
  return new Map(entries);
}

// A face whose font is not inlined is dropped, so the page never reaches outside itself.
export async function katexPageStyle(withFonts: boolean): Promise<string> {
  const fonts = withFonts ? await inlinedFonts() : new Map<string, string>();
  return katexSheet.replace(FONT_FACE, (face) => {
    const data = fonts.get(WOFF2_SOURCE.exec(face)?.[1] ?? '');
    return data ? face.replace(SOURCES, `src:url(${data}) format("woff2")`) : '';
  });
}
