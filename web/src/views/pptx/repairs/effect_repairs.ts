import { DebugLog } from '../../../debug/debug_log';
import { eachDrawnLayer, matchNodes, type MatchedNode } from './box_matching';
import { cssColour, resolveColour, type Rgba } from './colour_model';
import { attr, child, childrenInOrder, isElement, type ModelElement } from './model_xml';
import { innerShadowFilter, softEdgeFilter } from './effect_filters';
import { angleDegrees, emuLength, number4 } from './effect_units';
import { addReflectionLayer, readReflection } from './reflection_layer';
import { readModel, type ModelNode, type ModelSlide } from './presentation_model';
import { pageNamedColour, slideColourContext } from './theme_colours';

// The effect pass: shadows, glow, soft edges, reflections and blur the drawing library leaves
// out, put back on the drawn boxes as CSS and SVG filters. Each applied effect is marked, so a second run changes nothing.

export interface EffectCounters {
  outerShadows: number;
  innerShadows: number;
  glows: number;
  softEdges: number;
  reflections: number;
  blurs: number;
  unsupportedEffects: number;
  unmatchedNodes: number;
}

const isHundredPercent = (text: string | undefined) => text === undefined || text === '100000' || text === '100%';
const isZero = (text: string | undefined) => text === undefined || Number(text) === 0;

export interface ShadowInput {
  blurRad?: string;
  dist?: string;
  dir?: string;
  sx?: string;
  sy?: string;
  kx?: string;
  ky?: string;
  rotWithShape?: string;
}

// The CSS drop-shadow of an outer shadow on a shape turned by `rotation` degrees, or null when
// it cannot be drawn that way.
export function outerShadowFilter(shadow: ShadowInput, colour: string, rotation: number): string | null {
  if (!isHundredPercent(shadow.sx) || !isHundredPercent(shadow.sy) || !isZero(shadow.kx) || !isZero(shadow.ky)) return null;
  const blur = emuLength(shadow.blurRad);
  const dist = emuLength(shadow.dist);
  const dir = angleDegrees(shadow.dir);
  if (blur === null || dist === null || dir === null) return null;
  // The box is turned with the shape, so a shadow fixed to the page turns back by as much.
  const angle = ((shadow.rotWithShape === '1' ? dir : dir - rotation) * Math.PI) / 180;
  return `drop-shadow(${number4(dist * Math.cos(angle))}px ${number4(dist * Math.sin(angle))}px ${number4(blur)}px ${colour})`;
}

interface EffectContext {
  slide: ModelSlide;
  namedColour: ReturnType<typeof pageNamedColour>;
  counters: EffectCounters;
}

function shapeProperties(node: ModelNode): ModelElement | null {
  return child(node.source, 'p:spPr') ?? child(node.source, 'p:grpSpPr');
}

const hasEffects = (node: ModelNode) => {
  const properties = shapeProperties(node);
  return !!(child(properties, 'a:effectLst') || child(properties, 'a:effectDag') || Number(attr(child(child(node.source, 'p:style'), 'a:effectRef'), 'idx')) > 0);
};

function themeEffectList(slide: ModelSlide, index: number): ModelElement | null {
  const styles = child(child(child(child(slide.theme?.source ?? null, 'a:theme'), 'a:themeElements'), 'a:fmtScheme'), 'a:effectStyleLst');
  const entries = styles?.['a:effectStyle'];
  const entry = (Array.isArray(entries) ? entries : [entries]).filter(isElement)[index - 1];
  return child(entry ?? null, 'a:effectLst');
}

function appendFilter(target: HTMLElement | SVGElement, filter: string): void {
  target.style.filter = target.style.filter && target.style.filter !== 'none' ? `${target.style.filter} ${filter}` : filter;
}

// Applies `filter` once, remembered in `marker` on the box.
function markOnce(box: HTMLElement, marker: string, value: string, apply: () => boolean): boolean {
  if (box.hasAttribute(marker)) return false;
  if (!apply()) return false;
  box.setAttribute(marker, value);
  return true;
}

const EFFECT_ORDER = ['a:blur', 'a:reflection', 'a:softEdge', 'a:innerShdw', 'a:outerShdw', 'a:glow'];

function repairNode(match: MatchedNode, context: EffectContext): void {
  const { node, element } = match;
  const properties = shapeProperties(node);
  if (child(properties, 'a:effectDag')) {
    context.counters.unsupportedEffects++;
    return;
  }
  const styleRef = child(child(node.source, 'p:style'), 'a:effectRef');
  const refIndex = Number(attr(styleRef, 'idx'));
  const list = child(properties, 'a:effectLst') ?? (refIndex > 0 ? themeEffectList(context.slide, refIndex) : null);
  if (!list) return;
  const placeholder: Rgba | null = resolveColour(styleRef, slideColourContext(context.slide, () => null, context.namedColour));
  const rgbaOf = (effect: ModelElement) => resolveColour(effect, slideColourContext(context.slide, () => placeholder, context.namedColour));
  const colourOf = (effect: ModelElement) => {
    const colour = rgbaOf(effect);
    return colour && cssColour(colour);
  };
  const isShape = !!child(node.source, 'p:spPr') && !child(node.source, 'p:blipFill');
  const svg = isShape ? element.querySelector<SVGElement>(':scope > svg') : null;
  const drawingTarget: HTMLElement | SVGElement = svg ?? element;
  const effects = childrenInOrder(list).sort((a, b) => EFFECT_ORDER.indexOf(a.name) - EFFECT_ORDER.indexOf(b.name));
  for (const { name, element: effect } of effects) {
    const params = Object.entries(effect.attrs ?? {}).filter(([key]) => key !== 'order').map(([key, value]) => `${key}=${value}`).join(';');
    switch (name) {
      case 'a:outerShdw': {
        const colour = colourOf(effect);
        const filter = colour && outerShadowFilter(effect.attrs as ShadowInput, colour, match.rotation);
        if (filter && markOnce(element, 'data-pptx-outer-shadow', params, () => (appendFilter(drawingTarget, filter), true))) context.counters.outerShadows++;
        break;
      }
      case 'a:glow': {
        const colour = colourOf(effect);
        const radius = emuLength(attr(effect, 'rad'), 0);
        if (colour && radius !== null && markOnce(element, 'data-pptx-glow', params, () => (appendFilter(drawingTarget, `drop-shadow(0px 0px ${number4(radius)}px ${colour})`), true))) context.counters.glows++;
        break;
      }
      case 'a:blur': {
        const radius = emuLength(attr(effect, 'rad'), 0);
        const grow = attr(effect, 'grow') !== '0' && attr(effect, 'grow') !== 'false';
        if (radius === null) break;
        if (!grow && element.style.clipPath && element.style.clipPath !== 'none' && !element.hasAttribute('data-pptx-blur')) {
          context.counters.unsupportedEffects++;
          break;
        }
        const applied = markOnce(element, 'data-pptx-blur', params, () => {
          appendFilter(element, `blur(${number4(radius)}px)`);
          if (!grow) element.style.clipPath = 'inset(0px)';
          return true;
        });
        if (applied) context.counters.blurs++;
        break;
      }
      case 'a:reflection': {
        const reflection = match.rotation === 0 ? readReflection(effect) : null;
        const place = { x: node.offset?.x ?? 0, y: node.offset?.y ?? 0, w: node.extend?.w ?? 0, h: node.extend?.h ?? 0 };
        if (!reflection) context.counters.unsupportedEffects++;
        else if (markOnce(element, 'data-pptx-reflection', params, () => (addReflectionLayer(element, reflection, place, params), true))) context.counters.reflections++;
        break;
      }
      case 'a:softEdge': {
        const radius = emuLength(attr(effect, 'rad'));
        if (radius !== null && radius > 0 && markOnce(element, 'data-pptx-soft-edge', params, () => (appendFilter(drawingTarget, softEdgeFilter(drawingTarget, radius)), true))) context.counters.softEdges++;
        break;
      }
      case 'a:innerShdw': {
        const colour = rgbaOf(effect);
        const blur = emuLength(attr(effect, 'blurRad'), 0);
        const dist = emuLength(attr(effect, 'dist'), 0);
        const dir = angleDegrees(attr(effect, 'dir') ?? '0');
        if (!colour || blur === null || dist === null || dir === null) break;
        const radians = (dir * Math.PI) / 180;
        const shadow = { blur, dx: dist * Math.cos(radians), dy: dist * Math.sin(radians), colour, width: node.extend?.w ?? 0, height: node.extend?.h ?? 0 };
        if (markOnce(element, 'data-pptx-inner-shadow', params, () => (appendFilter(drawingTarget, innerShadowFilter(drawingTarget, shadow)), true))) context.counters.innerShadows++;
        break;
      }
      default:
        context.counters.unsupportedEffects++;
    }
  }
}

export function repairEffects(host: HTMLElement, presentation: unknown): EffectCounters {
  const counters: EffectCounters = { outerShadows: 0, innerShadows: 0, glows: 0, softEdges: 0, reflections: 0, blurs: 0, unsupportedEffects: 0, unmatchedNodes: 0 };
  const model = readModel(presentation);
  if (!model) return counters;
  const namedColour = pageNamedColour(host.ownerDocument);
  eachDrawnLayer(host, model, (slide, _layer, box, nodes) => {
    const visit = (match: MatchedNode) => {
      try {
        repairNode(match, { slide, namedColour, counters });
      } catch (error) {
        DebugLog('pptx shape effect skipped:', String(error));
      }
    };
    matchNodes(box, nodes, visit, (node) => hasEffects(node) && counters.unmatchedNodes++);
  });
  if (Object.values(counters).some((count) => count > 0)) DebugLog('pptx restored shape effects:', counters);
  return counters;
}
