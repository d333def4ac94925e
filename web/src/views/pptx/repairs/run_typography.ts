import { attr, type ModelElement } from './model_xml';

// Run typography pptx-preview leaves out, as CSS declarations: letter spacing, capitals,
// strike-through, baseline shift and underline kinds. Values out of range give nothing.

export type Declarations = Partial<Record<'letterSpacing' | 'textTransform' | 'fontVariantCaps' | 'textDecorationLine' | 'textDecorationStyle' | 'textDecorationThickness' | 'textDecorationSkipInk' | 'verticalAlign', string>>;

const integerWithin = (text: string | undefined, limit: number) => {
  if (text === undefined || !/^-?\d+$/.test(text.trim())) return null;
  const value = Number(text);
  return Math.abs(value) <= limit ? value : null;
};

const UNDERLINES: Record<string, { style: string; heavy?: boolean }> = {
  sng: { style: 'solid' },
  dbl: { style: 'double' },
  heavy: { style: 'solid', heavy: true },
  dotted: { style: 'dotted' },
  dottedHeavy: { style: 'dotted', heavy: true },
  dash: { style: 'dashed' },
  dashHeavy: { style: 'dashed', heavy: true },
  dashLong: { style: 'dashed' },
  dashLongHeavy: { style: 'dashed', heavy: true },
  wavy: { style: 'wavy' },
  wavyHeavy: { style: 'wavy', heavy: true },
};

export function runTypography(properties: ModelElement): Declarations {
  const out: Declarations = {};
  const spacing = integerWithin(attr(properties, 'spc'), 400_000);
  if (spacing !== null) out.letterSpacing = `${spacing / 100}px`;
  const cap = attr(properties, 'cap');
  if (cap === 'all') out.textTransform = 'uppercase';
  else if (cap === 'small') out.fontVariantCaps = 'small-caps';
  const baseline = integerWithin(attr(properties, 'baseline'), 100_000);
  if (baseline) out.verticalAlign = `${baseline / 1000}%`;
  const lines: string[] = [];
  const underline = attr(properties, 'u');
  const kind = underline ? UNDERLINES[underline] : undefined;
  if (kind) {
    lines.push('underline');
    out.textDecorationStyle = kind.style;
    out.textDecorationSkipInk = 'none';
    if (kind.heavy) out.textDecorationThickness = '0.12em';
  }
  const strike = attr(properties, 'strike');
  if (strike === 'sngStrike' || strike === 'dblStrike') {
    lines.push('line-through');
    if (strike === 'dblStrike') out.textDecorationStyle = 'double';
  }
  if (lines.length > 0) out.textDecorationLine = lines.join(' ');
  else if (underline === 'none' || strike === 'noStrike') out.textDecorationLine = 'none';
  return out;
}
