import { classifyMissing, type MissingFont } from './font_substitutes';

// After a deck is drawn: which of the fonts its runs ask for really render, and why the others do not.

export interface FontAuditResult {
  requested: string[];
  available: string[];
  missing: string[];
  missingDetails: MissingFont[];
}

export const FONT_AUDIT_ATTRIBUTE = 'data-tiru-pptx-font-audit';
export const FONT_AUDIT_EVENT = 'tiru:pptx-font-audit';

const RUNS = '.text-wrapper span, .text-wrapper a[data-pptx-hyperlink]';
const LOAD_SAMPLE = 'Tiru字体检测Aa汉字';
const FALLBACKS = ['monospace', 'serif', 'sans-serif'];
const SAMPLES = ['mmmmmmmmmmlli汉字0123456789', 'WWWWiiii....测试AaBbCc', 'Tiru PPTX 字体检测 2026'];

// The first family of an inline font list: a quoted name (backslash escapes) or the text to the first comma.
export function firstFamily(fontList: string): string {
  const text = fontList.trim();
  const quote = text[0];
  if (quote !== '"' && quote !== "'") return text.split(',')[0]!.trim();
  let name = '';
  for (let i = 1; i < text.length; i++) {
    const char = text[i];
    if (char === '\\' && i + 1 < text.length) name += text[++i];
    else if (char === quote) break;
    else name += char;
  }
  return name.trim();
}

const byCodePoint = (a: string, b: string) => {
  const left = Array.from(a, (c) => c.codePointAt(0)!);
  const right = Array.from(b, (c) => c.codePointAt(0)!);
  for (let i = 0; i < Math.min(left.length, right.length); i++) if (left[i] !== right[i]) return left[i]! - right[i]!;
  return left.length - right.length;
};

// Unresolved theme references ("+mn-lt") are not fonts.
export function requestedFamilies(fontLists: Iterable<string>): string[] {
  const families = new Set<string>();
  for (const list of fontLists) {
    const family = firstFamily(list);
    if (family && !family.startsWith('+')) families.add(family);
  }
  return [...families].sort(byCodePoint);
}

export interface FontProbe {
  // Null when there is no 2D canvas.
  measure: ((font: string, sample: string) => number) | null;
  load(font: string, sample: string): Promise<unknown>;
}

function documentProbe(document: Document): FontProbe {
  const context = document.createElement('canvas').getContext('2d');
  return {
    measure: context
      ? (font, sample) => {
          context.font = font;
          return context.measureText(sample).width;
        }
      : null,
    load: (font, sample) => document.fonts?.load(font, sample) ?? Promise.resolve(),
  };
}

const quoted = (family: string) => `"${family.replace(/["\\]/g, '\\$&')}"`;

function renders(family: string, measure: (font: string, sample: string) => number): boolean {
  return FALLBACKS.some((fallback) =>
    SAMPLES.some((sample) => Math.abs(measure(`72px ${quoted(family)}, ${fallback}`, sample) - measure(`72px ${fallback}`, sample)) > 0.01),
  );
}

export async function auditFonts(host: HTMLElement, loadedFamilies: ReadonlySet<string>, probe: FontProbe = documentProbe(host.ownerDocument)): Promise<FontAuditResult> {
  const lists = Array.from(host.querySelectorAll<HTMLElement>(RUNS), (element) => element.style.fontFamily).filter(Boolean);
  const requested = requestedFamilies(lists);
  const { measure } = probe;
  if (!measure) {
    const available = requested.filter((family) => loadedFamilies.has(family));
    return { requested, available, missing: [], missingDetails: [] };
  }
  const available: string[] = [];
  const missing: string[] = [];
  for (const family of requested) {
    if (!loadedFamilies.has(family)) await probe.load(`16px ${quoted(family)}`, LOAD_SAMPLE).catch(() => undefined);
    if (loadedFamilies.has(family) || renders(family, measure)) available.push(family);
    else missing.push(family);
  }
  return { requested, available, missing, missingDetails: missing.map(classifyMissing) };
}

export function publishFontAudit(host: HTMLElement, fileName: string, result: FontAuditResult): Record<string, unknown> {
  const record = { fileName, ...result };
  host.setAttribute(FONT_AUDIT_ATTRIBUTE, JSON.stringify(record));
  host.ownerDocument.defaultView?.dispatchEvent(new CustomEvent(FONT_AUDIT_EVENT, { detail: record }));
  return record;
}
