import { attr, child, childrenInOrder, type ModelElement } from './model_xml';

// DrawingML colours: the six colour elements and their transforms, on channels kept within 0-1.
// Anything not understood makes the colour unusable, so the drawn colour stays.

export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

export interface ColourContext {
  // The theme's colour scheme entries (dk1, accent1, ...), each holding a colour element.
  scheme(name: string): ModelElement | null;
  // The colour phClr stands for: the text's current colour, or the shape style's effect colour.
  // Read only when a colour asks for it: for text it is the drawn colour, which costs a style pass.
  placeholder: () => Rgba | null;
  // A CSS colour name's channels (0-255), or null when it is not one.
  namedColour(name: string): [number, number, number] | null;
}

const COLOUR_ELEMENTS = ['a:srgbClr', 'a:scrgbClr', 'a:hslClr', 'a:prstClr', 'a:schemeClr', 'a:sysClr'] as const;
const MAX_ANGLE = 21_600_000;

const clamp = (value: number) => (Number.isFinite(value) ? Math.min(1, Math.max(0, value)) : 0);

// "N%" is N/100; a plain number is in thousandths of a percent.
export function percentage(text: string | undefined): number | null {
  if (text === undefined) return null;
  const value = text.endsWith('%') ? Number(text.slice(0, -1)) / 100 : Number(text) / 100_000;
  return text.trim() !== '' && Number.isFinite(value) ? value : null;
}

const srgbToLinear = (c: number) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
const linearToSrgb = (c: number) => (c <= 0.0031308 ? c * 12.92 : 1.055 * c ** (1 / 2.4) - 0.055);

interface Hsl {
  h: number; // 0-1 of a turn
  s: number;
  l: number;
}

function toHsl({ r, g, b }: Rgba): Hsl {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const l = (max + min) / 2;
  if (max === min) return { h: 0, s: 0, l };
  const d = max - min;
  const s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
  const h = max === r ? (g - b) / d + (g < b ? 6 : 0) : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
  return { h: h / 6, s, l };
}

function fromHsl({ h, s, l }: Hsl, a: number): Rgba {
  if (s === 0) return { r: l, g: l, b: l, a };
  const q = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const p = 2 * l - q;
  const channel = (t: number) => {
    const u = t - Math.floor(t);
    if (u < 1 / 6) return p + (q - p) * 6 * u;
    if (u < 1 / 2) return q;
    if (u < 2 / 3) return p + (q - p) * (2 / 3 - u) * 6;
    return p;
  };
  return { r: channel(h + 1 / 3), g: channel(h), b: channel(h - 1 / 3), a };
}

const hex = (text: string | undefined): Rgba | null => {
  if (!text || !/^[0-9a-f]{6}$/i.test(text)) return null;
  const n = parseInt(text, 16);
  return { r: (n >> 16) / 255, g: ((n >> 8) & 0xff) / 255, b: (n & 0xff) / 255, a: 1 };
};

const named = (name: string | undefined, context: ColourContext): Rgba | null => {
  const rgb = name ? context.namedColour(name.toLowerCase()) : null;
  return rgb ? { r: rgb[0] / 255, g: rgb[1] / 255, b: rgb[2] / 255, a: 1 } : null;
};

// dkBlue -> darkblue, ltGray -> lightgray, medPurple -> mediumpurple.
export const presetColourName = (preset: string) => preset.replace(/^(dk|lt|med)/, (prefix) => ({ dk: 'dark', lt: 'light', med: 'medium' })[prefix]!).toLowerCase();

function angle(text: string | undefined): number | null {
  const value = Number(text);
  return text !== undefined && Number.isFinite(value) && value >= 0 && value <= MAX_ANGLE ? value / MAX_ANGLE : null;
}

function base(name: string, element: ModelElement, context: ColourContext, schemesSeen: Set<string>): Rgba | null {
  switch (name) {
    case 'a:srgbClr':
      return hex(attr(element, 'val'));
    case 'a:scrgbClr': {
      const [r, g, b] = ['r', 'g', 'b'].map((key) => percentage(attr(element, key)));
      return r === null || g === null || b === null ? null : { r: linearToSrgb(clamp(r!)), g: linearToSrgb(clamp(g!)), b: linearToSrgb(clamp(b!)), a: 1 };
    }
    case 'a:hslClr': {
      const h = angle(attr(element, 'hue'));
      const s = percentage(attr(element, 'sat'));
      const l = percentage(attr(element, 'lum'));
      return h === null || s === null || l === null ? null : fromHsl({ h, s: clamp(s), l: clamp(l) }, 1);
    }
    case 'a:prstClr': {
      const preset = attr(element, 'val');
      return preset ? named(presetColourName(preset), context) : null;
    }
    case 'a:sysClr':
      return hex(attr(element, 'lastClr')) ?? named(attr(element, 'val'), context);
    default: {
      const scheme = attr(element, 'val');
      if (!scheme) return null;
      if (scheme === 'phClr') {
        const colour = context.placeholder();
        return colour ? { ...colour } : null;
      }
      if (schemesSeen.has(scheme)) return null;
      schemesSeen.add(scheme);
      const entry = context.scheme(scheme);
      return entry ? colourOf(entry, context, schemesSeen) : null;
    }
  }
}

type Transform = (colour: Rgba, value: string | undefined) => Rgba | null;

const perChannel = (colour: Rgba, f: (c: number) => number): Rgba => ({ r: f(colour.r), g: f(colour.g), b: f(colour.b), a: colour.a });
const withPercent = (f: (colour: Rgba, v: number) => Rgba): Transform => (colour, value) => {
  const v = percentage(value);
  return v === null ? null : f(colour, v);
};
const inHsl = (f: (hsl: Hsl, v: number) => Hsl): Transform => withPercent((colour, v) => fromHsl(f(toHsl(colour), v), colour.a));
const channelOps = (key: 'r' | 'g' | 'b'): Record<string, Transform> => ({
  '': withPercent((colour, v) => ({ ...colour, [key]: v })),
  Mod: withPercent((colour, v) => ({ ...colour, [key]: colour[key] * v })),
  Off: withPercent((colour, v) => ({ ...colour, [key]: colour[key] + v })),
});
const prefixed = (prefix: string, ops: Record<string, Transform>) => Object.fromEntries(Object.entries(ops).map(([suffix, op]) => [`a:${prefix}${suffix}`, op]));

const TRANSFORMS: Record<string, Transform> = {
  'a:alpha': withPercent((colour, v) => ({ ...colour, a: v })),
  'a:alphaMod': withPercent((colour, v) => ({ ...colour, a: colour.a * v })),
  'a:alphaOff': withPercent((colour, v) => ({ ...colour, a: colour.a + v })),
  'a:tint': withPercent((colour, v) => perChannel(colour, (c) => c * v + 1 - v)),
  'a:shade': withPercent((colour, v) => perChannel(colour, (c) => c * v)),
  ...prefixed('red', channelOps('r')),
  ...prefixed('green', channelOps('g')),
  ...prefixed('blue', channelOps('b')),
  'a:hue': (colour, value) => {
    const h = angle(value);
    return h === null ? null : fromHsl({ ...toHsl(colour), h }, colour.a);
  },
  'a:hueMod': inHsl((hsl, v) => ({ ...hsl, h: hsl.h * v })),
  'a:hueOff': (colour, value) => {
    const turn = Number(value) / MAX_ANGLE;
    if (value === undefined || !Number.isFinite(turn)) return null;
    const hsl = toHsl(colour);
    return fromHsl({ ...hsl, h: hsl.h + turn }, colour.a);
  },
  'a:sat': inHsl((hsl, v) => ({ ...hsl, s: clamp(v) })),
  'a:satMod': inHsl((hsl, v) => ({ ...hsl, s: clamp(hsl.s * v) })),
  'a:satOff': inHsl((hsl, v) => ({ ...hsl, s: clamp(hsl.s + v) })),
  'a:lum': inHsl((hsl, v) => ({ ...hsl, l: clamp(v) })),
  'a:lumMod': inHsl((hsl, v) => ({ ...hsl, l: clamp(hsl.l * v) })),
  'a:lumOff': inHsl((hsl, v) => ({ ...hsl, l: clamp(hsl.l + v) })),
  'a:comp': (colour) => {
    const hsl = toHsl(colour);
    return fromHsl({ ...hsl, h: hsl.h + 0.5 }, colour.a);
  },
  'a:gray': (colour) => {
    const y = 0.299 * colour.r + 0.587 * colour.g + 0.114 * colour.b;
    return { r: y, g: y, b: y, a: colour.a };
  },
  'a:inv': (colour) => perChannel(colour, (c) => 1 - c),
  'a:gamma': (colour) => perChannel(colour, linearToSrgb),
  'a:invGamma': (colour) => perChannel(colour, srgbToLinear),
};

function applyTransforms(colour: Rgba, element: ModelElement): Rgba | null {
  let current = colour;
  for (const { name, element: transform } of childrenInOrder(element)) {
    const next = TRANSFORMS[name]?.(current, attr(transform, 'val'));
    if (!next) return null;
    current = { r: clamp(next.r), g: clamp(next.g), b: clamp(next.b), a: clamp(next.a) };
  }
  return current;
}

function colourOf(holder: ModelElement, context: ColourContext, schemesSeen: Set<string>): Rgba | null {
  for (const name of COLOUR_ELEMENTS) {
    const element = child(holder, name);
    if (!element) continue;
    const start = base(name, element, context, schemesSeen);
    return start && applyTransforms({ r: clamp(start.r), g: clamp(start.g), b: clamp(start.b), a: clamp(start.a) }, element);
  }
  return null;
}

// The colour an element holding a colour element (a solid fill, a shadow, a scheme entry) gives.
export function resolveColour(holder: ModelElement | null | undefined, context: ColourContext): Rgba | null {
  return holder ? colourOf(holder, context, new Set()) : null;
}

const byte = (c: number) => Math.round(clamp(c) * 255);

export function cssColour(colour: Rgba): string {
  const rgb = `${byte(colour.r)}, ${byte(colour.g)}, ${byte(colour.b)}`;
  return colour.a < 1 ? `rgba(${rgb}, ${Number(colour.a.toFixed(4))})` : `rgb(${rgb})`;
}

// A computed CSS colour ("rgb(1, 2, 3)" or "rgba(1, 2, 3, 0.5)") as channels, for phClr.
export function parseCssRgb(text: string): Rgba | null {
  const match = /^rgba?\(\s*([\d.]+)[,\s]+([\d.]+)[,\s]+([\d.]+)(?:[,\s/]+([\d.]+))?\s*\)$/.exec(text.trim());
  if (!match) return null;
  return { r: Number(match[1]) / 255, g: Number(match[2]) / 255, b: Number(match[3]) / 255, a: match[4] === undefined ? 1 : Number(match[4]) };
}
