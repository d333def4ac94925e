import { DebugLog } from '../../../debug/debug_log';
import type { HyperlinkRelationship } from '../fonts/package_parts';
import { AutoNumberCounter } from './auto_numbers';
import { eachDrawnLayer, matchNodes, type MatchedNode } from './box_matching';
import type { Rgba } from './colour_model';
import { pxOf, setDeclaration } from './drawn_style';
import { attr, child, isElement, type ModelElement } from './model_xml';
import { formatBullet } from './paragraph_bullets';
import { chainAttr, defaultRunProperties, paragraphChain, paragraphLevel } from './paragraph_chain';
import { fieldText, lineUp, placeCachedFields } from './paragraph_fields';
import { fontSizeOf, formatParagraph, type ParagraphCounters } from './paragraph_format';
import { readModel } from './presentation_model';
import { fontScale } from './run_appearance';
import { readThemeFonts } from './run_fonts';
import { hyperlinkTargets } from './run_links';
import { repairRun, type RunCounters, type SlideContext } from './run_repair';
import { formatTextBody } from './text_body';
import { pageNamedColour, slideColourContext } from './theme_colours';

// The text pass: puts back the paragraph, run and text body formatting pptx-preview leaves out.
// Only the drawn boxes change, never the package; running it again leaves the drawing as it is.

export interface TextCounters extends ParagraphCounters, RunCounters {
  bulletFormatting: number;
  textBodyProperties: number;
  endParagraphRuns: number;
  cachedFields: number;
}

const emptyCounters = (): TextCounters => ({
  lineSpacing: 0,
  characterSpacing: 0,
  paragraphTopMargin: 0,
  paragraphSpacing: 0,
  paragraphJustification: 0,
  paragraphLayout: 0,
  bulletFormatting: 0,
  textBodyProperties: 0,
  endParagraphRuns: 0,
  fontFamilyRuns: 0,
  extraTypographyRuns: 0,
  cachedFields: 0,
  hyperlinkRuns: 0,
  unsupportedHyperlinks: 0,
});

const list = (value: unknown): ModelElement[] => (Array.isArray(value) ? value : [value]).filter(isElement);

interface TextContext extends SlideContext {
  counters: TextCounters;
}

// An empty paragraph's lone span takes the end-of-paragraph properties, and the paragraph its size.
function repairEmptyParagraph(p: HTMLElement, endParaRPr: ModelElement, defaults: ModelElement, scale: number, context: TextContext): void {
  const span = p.querySelector<HTMLElement>(':scope > span');
  if (!span || p.children.length !== 1) return;
  const before = fontSizeOf(p);
  const quiet = { ...context, counters: { characterSpacing: 0, fontFamilyRuns: 0, extraTypographyRuns: 0, hyperlinkRuns: 0, unsupportedHyperlinks: 0 } };
  repairRun(span, endParaRPr, ' ', defaults, scale, quiet);
  let changed = Object.values(quiet.counters).some((count) => count > 0);
  const size = pxOf(span.style.fontSize);
  if (size > 0 && setDeclaration(p, 'font-size', `${size}px`)) changed = true;
  const holder = p.parentElement;
  if (size > 0 && holder && holder.style.marginTop === `${Math.floor(0.2 * before)}px` && setDeclaration(holder, 'margin-top', `${Math.floor(0.2 * size)}px`)) changed = true;
  if (changed) context.counters.endParagraphRuns++;
}

function repairTextNode({ node, element: box, rotation }: MatchedNode, context: TextContext): void {
  const wrapper = box.querySelector<HTMLElement>(':scope > .text-wrapper');
  const body = child(node.source, 'p:txBody');
  const paragraphs = list(body?.['a:p']);
  const model = node.textBody?.paragraphs;
  if (!wrapper || !Array.isArray(model) || model.length !== paragraphs.length) return;
  const bodyPr = child(body, 'a:bodyPr');
  const scale = fontScale(bodyPr);
  const numbers = new AutoNumberCounter();
  const holders = Array.from(wrapper.children);
  const drawnParagraphs: Array<{ p: HTMLElement; rtl: boolean }> = [];
  for (const [i, source] of paragraphs.entries()) {
    const p = holders[i]?.querySelector('p');
    const paragraph = model[i]!;
    if (!p || !Array.isArray(paragraph.rows)) continue;
    const pPr = child(source, 'a:pPr');
    const chain = paragraphChain({ slide: context.slide, layer: context.layer, node, defaultTextStyle: context.defaultTextStyle, pPr, paragraph });
    drawnParagraphs.push({ p, rtl: ['1', 'true'].includes(chainAttr(chain, 'rtl') ?? '') });
    const modelProps = { ...(isElement(paragraph.inheritProps) ? paragraph.inheritProps : {}), ...(isElement(paragraph.props) ? paragraph.props : {}) };
    formatParagraph({ p, chain, bodyPr, modelAlign: typeof modelProps.align === 'string' ? modelProps.align : undefined, first: i === 0, last: i === paragraphs.length - 1 }, context.counters);
    const items = lineUp(p, source, paragraph.rows.length);
    if (!items) continue;
    const defaults = defaultRunProperties(chain);
    for (const item of items)
      if (item.name === 'a:r' && item.element instanceof HTMLElement) item.element = repairRun(item.element, child(item.source, 'a:rPr'), fieldText(item.source) || (item.element.textContent ?? ''), defaults, scale, context);
    const endParaRPr = child(source, 'a:endParaRPr');
    const hasFieldText = items.some((item) => item.name === 'a:fld' && fieldText(item.source) !== '');
    if (paragraph.rows.length === 0 && !hasFieldText && endParaRPr) repairEmptyParagraph(p, endParaRPr, defaults, scale, context);
    for (const { span, field } of placeCachedFields(p, items, paragraph.rows.length)) {
      repairRun(span, child(field, 'a:rPr'), fieldText(field), defaults, scale, context);
      context.counters.cachedFields++;
    }
    const runs = items.flatMap((item) => (item.element ? [item.element] : []));
    const language = attr(child(items.find((item) => item.name === 'a:r')?.source ?? null, 'a:rPr'), 'lang') ?? attr(defaults, 'lang') ?? '';
    const colourContext = (placeholder: () => Rgba | null) => slideColourContext(context.slide, placeholder, context.namedColour);
    if (formatBullet({ p, runs, chain, modelProps, level: paragraphLevel(pPr, paragraph), numbers, theme: context.theme, language, colourContext })) context.counters.bulletFormatting++;
  }
  if (formatTextBody({ wrapper, bodyPr, rotation, height: node.extend?.h ?? 0, paragraphs: drawnParagraphs })) context.counters.textBodyProperties++;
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
    const context: TextContext = { slide, layer, theme: readThemeFonts(slide.theme?.source), defaultTextStyle: model.defaultTextStyleSource, namedColour, part, links, counters };
    matchNodes(box, nodes, (match) => {
      if (child(match.node.source, 'p:txBody')) repairTextNode(match, context);
    });
  });
  if (Object.values(counters).some((count) => count > 0)) DebugLog('pptx restored text formatting:', counters);
  return counters;
}
