// The wrapper that centres or right-aligns one paragraph in Markdown.
export type Alignment = 'center' | 'right';

export function alignedOpen(align: Alignment): string {
  return `<div data-tiru-align="${align}">`;
}

export function isAlignedOpen(text: string): Alignment | null {
  const match = /^<div data-tiru-align="(center|right)">$/.exec(text);
  return match ? (match[1] as Alignment) : null;
}

// Editor form: the opening tag, a blank line, the paragraph, a blank line, the closing tag.
export function writeAlignedParagraph(align: string, paragraph: string): string {
  return `${alignedOpen(align === 'right' ? 'right' : 'center')}\n\n${paragraph}\n\n</div>`;
}

const WRAPPER = /^<div data-tiru-align="(?:center|right)">(\r?\n)[ \t]*\r?\n((?:[^\r\n]*\S[^\r\n]*\r?\n)+?)[ \t]*\r?\n<\/div>$/gm;

export function checkAlignedParagraphs(markdown: string): { ok: boolean; text: string } {
  const text = markdown.replace(WRAPPER, (_whole, _eol: string, paragraph: string) => paragraph.replace(/\r?\n$/, ''));
  const ok = !/<div\b[^>]*data-tiru-align/i.test(text) && !/<\/div\s*>/i.test(text);
  return { ok, text };
}
