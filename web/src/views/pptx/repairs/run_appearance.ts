import { cssColour, resolveColour, type ColourContext } from './colour_model';
import { attr, child, type ModelElement } from './model_xml';

// Run properties beyond fonts and decoration kinds, as CSS declarations: size, weight, slant,
// upright combining, kerning, highlight, outline and underline colour. Out-of-range values give
// nothing, so the run keeps what pptx-preview drew.

const EMU_PER_PX = 12_700;
const MAX_SIZE = 400_000;

const isTrue = (text: string | undefined) => text === '1' || text === 'true';
const isFalse = (text: string | undefined) => text === '0' || text === 'false';
const integerWithin = (text: string | undefined, min: number, max: number) => {
  if (text === undefined || !/^-?\d+$/.test(text.trim())) return null;
  const value = Number(text);
  return value >= min && value <= max ? value : null;
};
const px = (value: number) => `${Number(value.toFixed(4))}px`;

// The body's shrink-on-overflow scale, when it is one.
export function fontScale(bodyPr: ModelElement | null): number {
  const scale = Number(attr(child(bodyPr, 'a:normAutofit'), 'fontScale')) / 100_000;
  return scale > 0 && scale <= 1 ? scale : 1;
}

// The run's own pair of elements when it has either, else the defaults' pair.
const pairSource = (rPr: ModelElement | null, defaults: ModelElement, names: [string, string]) => (names.some((name) => child(rPr, name)) ? rPr : defaults);

export interface AppearanceInput {
  properties: ModelElement;
  rPr: ModelElement | null;
  defaults: ModelElement;
  scale: number;
  colours: ColourContext;
}

export function runAppearance({ properties, rPr, defaults, scale, colours }: AppearanceInput): Record<string, string> {
  const out: Record<string, string> = {};
  const colourOf = (holder: ModelElement | null) => {
    const colour = resolveColour(child(holder, 'a:solidFill'), colours);
    return colour && cssColour(colour);
  };
  const size = integerWithin(attr(properties, 'sz'), 100, MAX_SIZE);
  if (size !== null) out['font-size'] = px((size / 100) * scale);
  const bold = attr(properties, 'b');
  if (isTrue(bold) || isFalse(bold)) out['font-weight'] = isTrue(bold) ? 'bold' : 'normal';
  const italic = attr(properties, 'i');
  if (isTrue(italic) || isFalse(italic)) out['font-style'] = isTrue(italic) ? 'italic' : 'normal';
  const kumimoji = attr(properties, 'kumimoji');
  if (isTrue(kumimoji) || isFalse(kumimoji)) out['text-combine-upright'] = isTrue(kumimoji) ? 'all' : 'none';
  const kern = integerWithin(attr(properties, 'kern'), 0, MAX_SIZE);
  if (kern !== null) out['font-kerning'] = (size ?? 1800) >= kern ? 'normal' : 'none';
  const highlight = resolveColour(child(properties, 'a:highlight'), colours);
  if (highlight) out['background-color'] = cssColour(highlight);
  const outline = child(properties, 'a:ln');
  if (child(outline, 'a:noFill')) out['-webkit-text-stroke-width'] = '0px';
  else if (outline && colourOf(outline)) {
    const width = integerWithin(attr(outline, 'w'), 0, EMU_PER_PX * 100);
    Object.assign(out, { '-webkit-text-stroke-width': px(width === null ? 1 : width / EMU_PER_PX), '-webkit-text-stroke-color': colourOf(outline)! });
  }
  const fill = pairSource(rPr, defaults, ['a:uFill', 'a:uFillTx']);
  if (!child(fill, 'a:uFillTx') && colourOf(child(fill, 'a:uFill'))) out['text-decoration-color'] = colourOf(child(fill, 'a:uFill'))!;
  const line = pairSource(rPr, defaults, ['a:uLn', 'a:uLnTx']);
  const underline = child(line, 'a:uLnTx') ? null : child(line, 'a:uLn');
  if (underline && colourOf(underline)) {
    out['text-decoration-color'] = colourOf(underline)!;
    const width = integerWithin(attr(underline, 'w'), 1, EMU_PER_PX * 100);
    if (width !== null) out['text-decoration-thickness'] = px(width / EMU_PER_PX);
  }
  return out;
}
