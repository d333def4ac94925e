import { fillPlaceholder, fillPlaceholders, type Lookup } from '../../i18n/translate';

export type Point3 = [number, number, number];

// Large values whole; others with at most two decimals and no trailing zeros.
export function formatMeasure(value: number): string {
  if (Math.abs(value) >= 1000) return String(Math.round(value));
  return String(Math.round(value * 100) / 100).replace(/^-0$/, '0');
}

const withUnit = (value: number, unit: string | null) => (unit ? `${formatMeasure(value)} ${unit}` : formatMeasure(value));

export function sizeLine(t: Lookup, size: Point3, unit: string | null): string {
  const [x, y, z] = size.map(formatMeasure);
  return `${t('model3dSize')}：${x} × ${y} × ${unit ? `${z} ${unit}` : z}`;
}

export function distanceLines(t: Lookup, a: Point3, b: Point3, unit: string | null): [string, string] {
  const d = a.map((value, axis) => Math.abs(value - b[axis]!)) as Point3;
  const distance = Math.hypot(...d);
  return [`${t('model3dDistance')}：${withUnit(distance, unit)}`, `ΔX ${formatMeasure(d[0])} · ΔY ${formatMeasure(d[1])} · ΔZ ${formatMeasure(d[2])}`];
}

// "Elapsed" once five whole seconds have passed, as minutes and seconds from one minute on.
export function elapsedText(t: Lookup, seconds: number): string | null {
  if (seconds < 5) return null;
  const n =
    seconds >= 60
      ? fillPlaceholders(t('stepMinSec'), { m: Math.floor(seconds / 60), s: seconds % 60 })
      : fillPlaceholder(t('stepSec'), 's', seconds);
  return fillPlaceholder(t('stepElapsed'), 'n', n);
}

// An extent of a design file: whole from 100 on, one decimal from 10 on, else three
// significant digits; no trailing zeros after the point.
export function formatExtent(value: number): string {
  const text = value >= 100 ? value.toFixed(0) : value >= 10 ? value.toFixed(1) : value.toPrecision(3);
  return text.includes('.') && !text.includes('e') ? text.replace(/0+$/, '').replace(/\.$/, '') : text;
}
