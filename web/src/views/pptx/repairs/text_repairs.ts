import { DebugLog } from '../../../debug/debug_log';
import type { HyperlinkRelationship } from '../fonts/package_parts';
import { eachDrawnLayer, matchNodes } from './box_matching';
import { AutoNumberCounter } from './auto_numbers';
import { cssColour, parseCssRgb, resolveColour, type Rgba } from './colour_model';
import { setDeclaration, setDeclarations } from './drawn_style';
import { attr, child, childrenInOrder, isElement, type ModelElement } from './model_xml';
import { formatBullet } from './paragraph_bullets';
import { defaultRunProperties, overlayRunProperties, paragraphChain, paragraphLevel } from './paragraph_chain';
import { formatParagraph, type ParagraphCounters } from './paragraph_format';
import { readModel, type Layer, type ModelNode, type ModelSlide } from './presentation_model';
import { readThemeFonts, runFontList, type ThemeFonts } from './run_fonts';
import { hyperlinkTargets, linkRun } from './run_links';
import { fontScale, runAppearance } from './run_appearance';
import { runTypography } from './run_typography';
import { pageNamedColour, slideColourContext } from './theme_colours';

// The text pass: puts the package's run fonts and colours back on the drawn runs. Only the
// drawn boxes change, never the package; running it again leaves the drawing as it is.

export interface TextCounters extends ParagraphCounters {
  characterSpacing: number;
  bulletFormatting: number;
  fontFamilyRuns: number;
  extraTypographyRuns: number;
  hyperlinkRuns: number;
  unsupportedHyperlinks: number;
}

const emptyCounters = (): TextCounters => ({
  lineSpacing: 0,
  characterSpacing: 0,
  paragraphTopMargin: 0,
  paragraphSpacing: 0,
  paragraphJustification: 0,
  paragraphLayout: 0,
  bulletFormatting: 0,
  fontFamilyRuns: 0,
  extraTypographyRuns: 0,
  hyperlinkRuns: 0,
  unsupportedHyperlinks: 0,
});

const kebab = (property: string) => property.replace(/[A-Z]/g, (letter) => `-${letter.toLowerCase()}`);

const list = (value: unknown): ModelElement[] => (Array.isArray(value) ? value : [value]).filter(isElement);

interface SlideContext {
  slide: ModelSlide;
  layer: Layer;
  theme: ThemeFonts;
  defaultTextStyle: ModelElement | undefined;
  namedColour: ReturnType<typeof pageNamedColour>;
  // The package part the layer draws, whose relationships its links name.
  part: string | undefined;
  links: Map<string, string>;
  counters: TextCounters;
}

// The drawn run elements of a paragraph, one per source run or break, or null when they do not line up.
function drawnRuns(p: Element, source: ModelElement, rowCount: number): Array<{ element: Element; run: ModelElement }> | null {
  const items = childrenInOrder(source).filter(({ name }) => name === 'a:r' || name === 'a:br');
  if (items.length !== rowCount) return null;
  const elements = Array.from(p.children).slice(-items.length);
  if (elements.length !== items.length) return null;
  const paired: Array<{ element: Element; run: ModelElement }> = [];
  for (const [i, { name, element: run }] of items.entries()) {
    const drawn = elements[i]!;
    const expected = name === 'a:br' ? drawn.tagName === 'BR' : drawn.tagName === 'SPAN' || (drawn.tagName === 'A' && drawn.hasAttribute('data-pptx-hyperlink'));
    if (!expected) return null;
    if (name === 'a:r') paired.push({ element: drawn, run });
  }
  return paired;
}

function repairRun(drawn: HTMLElement, run: ModelElement, defaults: ModelElement, scale: number, context: SlideContext): void {
  const rPr = child(run, 'a:rPr');
  const { outcome, element } = linkRun(drawn, rPr, context.part, context.links);
  if (outcome === 'linked') context.counters.hyperlinkRuns++;
  else if (outcome === 'unsupported') context.counters.unsupportedHyperlinks++;
  const properties = overlayRunProperties(defaults, rPr);
  const text = typeof run['a:t'] === 'string' ? run['a:t'] : element.textContent ?? '';
  const fonts = runFontList({ text, properties, language: attr(properties, 'lang') ?? '', theme: context.theme });
  if (fonts && element.style.fontFamily !== fonts) {
    element.style.fontFamily = fonts;
    context.counters.fontFamilyRuns++;
  }
  const { letterSpacing, ...typography } = runTypography(properties);
  if (letterSpacing && setDeclaration(element, 'letter-spacing', letterSpacing)) context.counters.characterSpacing++;
  const current = () => parseCssRgb(element.ownerDocument.defaultView?.getComputedStyle(element).color ?? '');
  const language = attr(rPr, 'lang') ?? attr(properties, 'lang');
  if (language && element.lang !== language) element.lang = language;
  const declarations = { ...Object.fromEntries(Object.entries(typography).map(([property, value]) => [kebab(property), value])), ...runAppearance({ properties, rPr, defaults, scale, colours: slideColourContext(context.slide, current(), context.namedColour) }) };
  if (setDeclarations(element, declarations)) context.counters.extraTypographyRuns++;
  const fill = ['a:noFill', 'a:solidFill'].find((name) => child(rPr, name)) ? rPr : ['a:noFill', 'a:solidFill'].find((name) => child(defaults, name)) ? defaults : null;
  if (!fill) return;
  let colour: string | null = null;
  if (child(fill, 'a:noFill')) colour = 'transparent';
  else {
    const resolved = resolveColour(child(fill, 'a:solidFill'), slideColourContext(context.slide, current(), context.namedColour));
    colour = resolved && cssColour(resolved);
  }
  if (colour && element.style.color !== colour) {
    const before = element.style.color;
    element.style.color = colour;
    if (element.style.color !== before) context.counters.extraTypographyRuns++;
  }
}

function repairTextNode(node: ModelNode, box: HTMLElement, context: SlideContext): void {
  const wrapper = box.querySelector(':scope > .text-wrapper');
  const body = child(node.source, 'p:txBody');
  const paragraphs = list(body?.['a:p']);
  const model = node.textBody?.paragraphs;
  if (!wrapper || !Array.isArray(model) || model.length !== paragraphs.length) return;
  const bodyPr = child(body, 'a:bodyPr');
  const scale = fontScale(bodyPr);
  const numbers = new AutoNumberCounter();
  const holders = Array.from(wrapper.children);
  for (const [i, source] of paragraphs.entries()) {
    const p = holders[i]?.querySelector('p');
    const paragraph = model[i]!;
    if (!p || !Array.isArray(paragraph.rows)) continue;
    const pPr = child(source, 'a:pPr');
    const chain = paragraphChain({ slide: context.slide, layer: context.layer, node, defaultTextStyle: context.defaultTextStyle, pPr, paragraph });
    const modelProps = { ...(isElement(paragraph.inheritProps) ? paragraph.inheritProps : {}), ...(isElement(paragraph.props) ? paragraph.props : {}) };
    formatParagraph({ p, chain, bodyPr, modelAlign: typeof modelProps.align === 'string' ? modelProps.align : undefined, first: i === 0, last: i === paragraphs.length - 1 }, context.counters);
    const runs = drawnRuns(p, source, paragraph.rows.length);
    if (!runs) continue;
    const defaults = defaultRunProperties(chain);
    for (const { element, run } of runs) if (element instanceof HTMLElement) repairRun(element, run, defaults, scale, context);
    // Runs may have become anchors: read the drawn elements again.
    const drawn = Array.from(p.children).slice(-paragraph.rows.length);
    const language = attr(child(runs[0]?.run ?? null, 'a:rPr'), 'lang') ?? attr(defaults, 'lang') ?? '';
    const colourContext = (placeholder: Rgba | null) => slideColourContext(context.slide, placeholder, context.namedColour);
    if (formatBullet({ p, runs: drawn, chain, modelProps, level: paragraphLevel(pPr, paragraph), numbers, theme: context.theme, language, colourContext })) context.counters.bulletFormatting++;
  }
}

export function repairText(host: HTMLElement, presentation: unknown, hyperlinks: HyperlinkRelationship[]): TextCounters {
  const counters = emptyCounters();
  const links = hyperlinkTargets(hyperlinks);
  const model = readModel(presentation);
  if (!model) {
    DebugLog('pptx text repairs skipped:', 'the drawing library model has an unknown shape');
    return counters;
  }
  const namedColour = pageNamedColour(host.ownerDocument);
  eachDrawnLayer(host, model, (slide, layer, box, nodes) => {
    const part = (layer === 'slide' ? slide : layer === 'layout' ? slide.slideLayout : slide.slideMaster)?.name;
    const context: SlideContext = { slide, layer, theme: readThemeFonts(slide.theme?.source), defaultTextStyle: model.defaultTextStyleSource, namedColour, part, links, counters };
    matchNodes(box, nodes, ({ node, element }) => {
      if (child(node.source, 'p:txBody')) repairTextNode(node, element, context);
    });
  });
  if (Object.values(counters).some((count) => count > 0)) DebugLog('pptx restored text formatting:', counters);
  return counters;
}
