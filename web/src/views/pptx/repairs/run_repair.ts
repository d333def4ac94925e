import { cssColour, resolveColour } from './colour_model';
import { drawnColour, setDeclaration, setDeclarations } from './drawn_style';
import { attr, child, type ModelElement } from './model_xml';
import { overlayRunProperties } from './paragraph_chain';
import type { Layer, ModelSlide } from './presentation_model';
import { runAppearance } from './run_appearance';
import { runFontList, type ThemeFonts } from './run_fonts';
import { linkRun } from './run_links';
import { runTypography } from './run_typography';
import type { pageNamedColour } from './theme_colours';
import { slideColourContext } from './theme_colours';

// One drawn run made to look as its properties say: link, font list, spacing, typography and fill.

export interface RunCounters {
  characterSpacing: number;
  fontFamilyRuns: number;
  extraTypographyRuns: number;
  hyperlinkRuns: number;
  unsupportedHyperlinks: number;
}

export interface SlideContext {
  slide: ModelSlide;
  layer: Layer;
  theme: ThemeFonts;
  defaultTextStyle: ModelElement | undefined;
  namedColour: ReturnType<typeof pageNamedColour>;
  // The package part the layer draws, whose relationships its links name.
  part: string | undefined;
  links: Map<string, string>;
  counters: RunCounters;
}

const kebab = (property: string) => property.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);
const FILLS = ['a:noFill', 'a:solidFill'];

// `run` is an a:r, an a:fld or an a:endParaRPr's holder; `rPr` its properties.
export function repairRun(drawn: HTMLElement, rPr: ModelElement | null, text: string, defaults: ModelElement, scale: number, context: SlideContext): HTMLElement {
  const { outcome, element } = linkRun(drawn, rPr, context.part, context.links);
  if (outcome === 'linked') context.counters.hyperlinkRuns++;
  else if (outcome === 'unsupported') context.counters.unsupportedHyperlinks++;
  const properties = overlayRunProperties(defaults, rPr);
  const fonts = runFontList({ text, properties, language: attr(properties, 'lang') ?? '', theme: context.theme });
  if (fonts && setDeclaration(element, 'font-family', fonts)) context.counters.fontFamilyRuns++;
  const { letterSpacing, ...typography } = runTypography(properties);
  if (letterSpacing && setDeclaration(element, 'letter-spacing', letterSpacing)) context.counters.characterSpacing++;
  const current = () => drawnColour(element);
  const language = attr(properties, 'lang');
  if (language && element.lang !== language) element.lang = language;
  const colours = slideColourContext(context.slide, current, context.namedColour);
  const declarations: Record<string, string> = { ...Object.fromEntries(Object.entries(typography).map(([property, value]) => [kebab(property), value])), ...runAppearance({ properties, rPr, defaults, scale, colours }) };
  const fill = FILLS.some((name) => child(rPr, name)) ? rPr : FILLS.some((name) => child(defaults, name)) ? defaults : null;
  if (child(fill, 'a:noFill')) declarations.color = 'transparent';
  else if (fill) {
    const resolved = resolveColour(child(fill, 'a:solidFill'), colours);
    if (resolved) declarations.color = cssColour(resolved);
  }
  if (setDeclarations(element, declarations)) context.counters.extraTypographyRuns++;
  return element;
}
