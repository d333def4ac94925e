import type { Rgba } from './colour_model';
import { number4 } from './effect_units';

// SVG filters for the effects CSS cannot draw: soft edges and inner shadows. Their ids count on
// per kind over the life of the page, so decks drawn one after another never share one.

const SVG = 'http://www.w3.org/2000/svg';
const counters = { 'soft-edge': 0, 'inner-shadow': 0 };

type Primitive = [name: string, attributes: Record<string, string>, children?: Primitive[]];

function build(document: Document, [name, attributes, children = []]: Primitive): SVGElement {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  for (const inner of children) element.append(build(document, inner));
  return element;
}

// The defs the target's filters go in: the target's own when it is an SVG, else in a hidden SVG
// appended to it.
function definitions(target: HTMLElement | SVGElement): SVGElement {
  const document = target.ownerDocument;
  let holder: Element = target;
  if (!(target instanceof SVGSVGElement)) {
    holder = target.querySelector(':scope > svg[data-pptx-effect-host]') ?? target.appendChild(build(document, ['svg', { 'data-pptx-effect-host': '', width: '0', height: '0', 'aria-hidden': 'true', style: 'position: absolute; width: 0; height: 0; overflow: hidden;' }]));
  }
  const existing = holder.querySelector(':scope > defs[data-pptx-effect-defs]');
  if (existing instanceof SVGElement) return existing;
  const defs = build(document, ['defs', { 'data-pptx-effect-defs': '' }]);
  holder.prepend(defs);
  return defs;
}

function addFilter(target: HTMLElement | SVGElement, kind: keyof typeof counters, region: Record<string, string>, primitives: Primitive[]): string {
  const id = `pptx-${kind}-${++counters[kind]}`;
  definitions(target).append(build(target.ownerDocument, ['filter', { id, 'color-interpolation-filters': 'sRGB', ...region }, primitives]));
  return `url(#${id})`;
}

// Erodes the shape's alpha by the radius and feathers it, keeping the graphic inside.
export function softEdgeFilter(target: HTMLElement | SVGElement, radius: number): string {
  const region = { filterUnits: 'objectBoundingBox', primitiveUnits: 'userSpaceOnUse', x: '0%', y: '0%', width: '100%', height: '100%' };
  return addFilter(target, 'soft-edge', region, [
    ['feMorphology', { in: 'SourceAlpha', operator: 'erode', radius: number4(radius), result: 'eroded' }],
    ['feGaussianBlur', { in: 'eroded', stdDeviation: number4(radius / 3), result: 'feathered' }],
    ['feComposite', { in: 'SourceGraphic', in2: 'feathered', operator: 'in' }],
  ]);
}

export interface InnerShadow {
  blur: number;
  dx: number;
  dy: number;
  colour: Rgba;
  // The node's size, which the filter region grows by as a share.
  width: number;
  height: number;
}

const byte = (c: number) => Math.round(Math.min(1, Math.max(0, c)) * 255);

// The shape's inverted alpha blurred, moved and kept inside the shape, in the shadow's colour.
export function innerShadowFilter(target: HTMLElement | SVGElement, { blur, dx, dy, colour, width, height }: InnerShadow): string {
  const grow = 4 * blur + Math.hypot(dx, dy);
  const share = (size: number) => (size > 0 ? (grow / size) * 100 : 0);
  const region = { x: `-${number4(share(width))}%`, y: `-${number4(share(height))}%`, width: `${number4(100 + 2 * share(width))}%`, height: `${number4(100 + 2 * share(height))}%` };
  return addFilter(target, 'inner-shadow', region, [
    ['feComponentTransfer', { in: 'SourceAlpha', result: 'inverse' }, [['feFuncA', { type: 'table', tableValues: '1 0' }]]],
    ['feGaussianBlur', { in: 'inverse', stdDeviation: number4(blur / 2), result: 'blurred' }],
    ['feOffset', { in: 'blurred', dx: number4(dx), dy: number4(dy), result: 'moved' }],
    ['feComposite', { in: 'moved', in2: 'SourceAlpha', operator: 'in', result: 'inside' }],
    ['feFlood', { 'flood-color': `rgb(${byte(colour.r)}, ${byte(colour.g)}, ${byte(colour.b)})`, 'flood-opacity': number4(colour.a), result: 'colour' }],
    ['feComposite', { in: 'colour', in2: 'inside', operator: 'in', result: 'shadow' }],
    ['feMerge', {}, [['feMergeNode', { in: 'SourceGraphic' }], ['feMergeNode', { in: 'shadow' }]]],
  ]);
}
