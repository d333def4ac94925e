import type { ColourContext, Rgba } from './colour_model';
import { attr, child, type ModelElement } from './model_xml';
import type { ModelSlide } from './presentation_model';

// Scheme colours of a slide: the master's colour map (tx1 -> dk1, ...) over the theme's scheme,
// and CSS colour names resolved by the page.

const DEFAULT_MAP: Record<string, string> = { tx1: 'dk1', bg1: 'lt1', tx2: 'dk2', bg2: 'lt2' };

export function slideColourContext(slide: ModelSlide, placeholder: () => Rgba | null, namedColour: ColourContext['namedColour']): ColourContext {
  const scheme = child(child(child(slide.theme?.source ?? null, 'a:theme'), 'a:themeElements'), 'a:clrScheme');
  const colourMap = child(child(slide.slideMaster?.source ?? null, 'p:sldMaster'), 'p:clrMap');
  return {
    scheme: (name) => child(scheme, `a:${attr(colourMap, name) ?? DEFAULT_MAP[name] ?? name}`),
    placeholder,
    namedColour,
  };
}

// A CSS colour name's channels as the page understands it; the canvas is made on first use.
export function pageNamedColour(document: Document): ColourContext['namedColour'] {
  let context: CanvasRenderingContext2D | null | undefined;
  return (name) => {
    if (!/^[a-z]+$/i.test(name)) return null;
    context ??= document.createElement('canvas').getContext('2d');
    if (!context) return null;
    context.fillStyle = '#010203';
    context.fillStyle = name;
    const value = String(context.fillStyle);
    if (value === '#010203' || !/^#[0-9a-f]{6}$/.test(value)) return null;
    const n = parseInt(value.slice(1), 16);
    return [n >> 16, (n >> 8) & 0xff, n & 0xff];
  };
}

export type { ModelElement };
