import { substituteFor } from '../fonts/font_substitutes';
import { attr, child, isElement, type ModelElement } from './model_xml';

// A run's exact font list: the typefaces its text's scripts ask for, theme references resolved,
// each followed by the family that stands in for it.

export interface ThemeFontSet {
  latin: string;
  ea: string;
  cs: string;
  // Supplemental fonts by script code (Hans, Jpan, ...).
  scripts: Map<string, string>;
}

export interface ThemeFonts {
  major: ThemeFontSet;
  minor: ThemeFontSet;
}

const EMPTY_SET = (): ThemeFontSet => ({ latin: '', ea: '', cs: '', scripts: new Map() });

function fontSet(element: ModelElement | null): ThemeFontSet {
  const set = EMPTY_SET();
  if (!element) return set;
  set.latin = attr(child(element, 'a:latin'), 'typeface') ?? '';
  set.ea = attr(child(element, 'a:ea'), 'typeface') ?? '';
  set.cs = attr(child(element, 'a:cs'), 'typeface') ?? '';
  const fonts = element['a:font'];
  for (const font of Array.isArray(fonts) ? fonts : [fonts]) if (isElement(font) && attr(font, 'script') && attr(font, 'typeface')) set.scripts.set(attr(font, 'script')!, attr(font, 'typeface')!);
  return set;
}

export function readThemeFonts(themeSource: ModelElement | null | undefined): ThemeFonts {
  const scheme = child(child(child(themeSource ?? null, 'a:theme'), 'a:themeElements'), 'a:fontScheme');
  return { major: fontSet(child(scheme, 'a:majorFont')), minor: fontSet(child(scheme, 'a:minorFont')) };
}

const LATIN_LIKE = /[\p{Script=Latin}\p{Script=Cyrillic}\p{Script=Greek}\p{Nd}]/u;
const EAST_ASIAN = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\u3000-\u303f\uff00-\uffef]/u;
const COMPLEX = /[\p{Script=Hebrew}\p{Script=Arabic}\p{Script=Thai}\p{Script=Devanagari}\p{Script=Bengali}\p{Script=Gurmukhi}\p{Script=Gujarati}\p{Script=Oriya}\p{Script=Tamil}\p{Script=Telugu}\p{Script=Kannada}\p{Script=Malayalam}]/u;

// The script whose supplemental font an East Asian theme reference falls back to.
export function scriptOf(language: string, text: string): string | null {
  const lang = language.toLowerCase();
  if (/^zh-(tw|hk|mo)\b/.test(lang)) return 'Hant';
  const [primary] = lang.split('-');
  const byLanguage: Record<string, string> = { zh: 'Hans', ja: 'Jpan', ko: 'Hang', ar: 'Arab', he: 'Hebr', iw: 'Hebr', th: 'Thai', ru: 'Cyrl', uk: 'Cyrl', bg: 'Cyrl', sr: 'Cyrl', el: 'Grek' };
  if (primary && byLanguage[primary]) return byLanguage[primary];
  if (/[\p{Script=Hiragana}\p{Script=Katakana}]/u.test(text)) return 'Jpan';
  if (/\p{Script=Hangul}/u.test(text)) return 'Hang';
  if (/\p{Script=Han}/u.test(text)) return 'Hans';
  if (/\p{Script=Hebrew}/u.test(text)) return 'Hebr';
  if (/\p{Script=Arabic}/u.test(text)) return 'Arab';
  return null;
}

// "+mj-ea" and the like through the theme; other names as they are.
export function resolveTypeface(typeface: string, theme: ThemeFonts, language: string, text: string): string {
  const match = /^\+(mj|mn)-(lt|ea|cs)$/.exec(typeface);
  if (!match) return typeface;
  const set = match[1] === 'mj' ? theme.major : theme.minor;
  if (match[2] === 'lt') return set.latin;
  if (match[2] === 'cs') return set.cs || set.latin;
  if (set.ea) return set.ea;
  const script = scriptOf(language, text);
  return (script && set.scripts.get(script)) || set.latin;
}

export interface RunFontInput {
  text: string;
  // The run's merged properties (a:latin, a:ea, a:cs, a:sym children).
  properties: ModelElement;
  language: string;
  theme: ThemeFonts;
  // pptx-preview's own typeface for the run, for East Asian text without one.
  modelTypeface?: string;
}

const quoted = (family: string) => `"${family.replace(/["\\]/g, '\\$&')}"`;

export function runFontList({ text, properties, language, theme, modelTypeface }: RunFontInput): string | null {
  const typeface = (name: string) => attr(child(properties, name), 'typeface') || '';
  const candidates: string[] = [];
  if (LATIN_LIKE.test(text) && typeface('a:latin')) candidates.push(typeface('a:latin'));
  if (EAST_ASIAN.test(text) && (typeface('a:ea') || modelTypeface)) candidates.push(typeface('a:ea') || modelTypeface!);
  if (COMPLEX.test(text) && typeface('a:cs')) candidates.push(typeface('a:cs'));
  if (candidates.length === 0 && typeface('a:sym')) candidates.push(typeface('a:sym'));
  if (candidates.length === 0) candidates.push(...['a:latin', 'a:ea', 'a:cs', 'a:sym'].map(typeface).filter(Boolean));
  return fontFamilyList(candidates, theme, language, text);
}

// Typefaces resolved through the theme, each followed by its substitute, quoted for CSS.
export function fontFamilyList(typefaces: string[], theme: ThemeFonts, language: string, text: string): string | null {
  const families: string[] = [];
  for (const candidate of typefaces) {
    const family = resolveTypeface(candidate, theme, language, text).trim();
    if (!family) continue;
    families.push(family);
    const substitute = substituteFor(family);
    if (substitute) families.push(substitute);
  }
  const unique = [...new Set(families)];
  return unique.length > 0 ? unique.map(quoted).join(', ') : null;
}
