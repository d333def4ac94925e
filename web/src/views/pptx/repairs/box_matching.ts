import { child } from './model_xml';
import { modelNodes, type Layer, type ModelNode, type ModelPresentation, type ModelSlide } from './presentation_model';

// Which drawn box shows which model node: the same place and size within half a pixel.
// Group nesting is walked only so deep, so a crafted deck cannot exhaust the stack.

const TOLERANCE = 0.51;
export const MAX_GROUP_DEPTH = 32;

export interface MatchedNode {
  node: ModelNode;
  element: HTMLElement;
  // The rotation of the enclosing groups and the node itself, in degrees.
  rotation: number;
  // The rotation of the enclosing groups alone.
  groupRotation: number;
}

const px = (value: string) => (value.endsWith('px') ? Number(value.slice(0, -2)) : Number.NaN);
const near = (a: string, b: number | undefined) => b !== undefined && Math.abs(px(a) - b) <= TOLERANCE;

const isPicture = (node: ModelNode) => !!(child(node.source, 'p:nvPicPr') || child(node.source, 'p:blipFill'));
const isGroup = (node: ModelNode) => Array.isArray(node.nodes) && !!child(node.source, 'p:grpSpPr');

function placed(element: HTMLElement, node: ModelNode, sized: boolean): boolean {
  const { style } = element;
  return near(style.left, node.offset?.x) && near(style.top, node.offset?.y) && (!sized || (near(style.width, node.extend?.w) && near(style.height, node.extend?.h)));
}

const holdsMedia = (element: Element) => Array.from(element.children).some((media) => media.tagName === 'IMG' || media.tagName === 'VIDEO');

function matches(element: HTMLElement, node: ModelNode): boolean {
  // A reflection's copy sits where its shape does.
  if (element.hasAttribute('data-pptx-reflection-layer')) return false;
  if (isPicture(node))
    return placed(element, node, false) && Array.from(element.children).some((inner) => inner instanceof HTMLElement && near(inner.style.width, node.extend?.w) && near(inner.style.height, node.extend?.h) && holdsMedia(inner));
  return element.classList.contains(isGroup(node) ? 'group' : 'shape-wrapper') && placed(element, node, true);
}

export function matchNodes(layer: Element, nodes: ModelNode[], visit: (match: MatchedNode) => void, unmatched: (node: ModelNode) => void = () => undefined, groupRotation = 0, depth = 0): void {
  const taken = new Set<Element>();
  for (const node of nodes) {
    const element = Array.from(layer.children).find((candidate): candidate is HTMLElement => candidate instanceof HTMLElement && !taken.has(candidate) && matches(candidate, node));
    if (!element) {
      unmatched(node);
      continue;
    }
    taken.add(element);
    const rotation = groupRotation + (Number(node.rotate) || 0);
    visit({ node, element, rotation, groupRotation });
    if (isGroup(node) && depth + 1 < MAX_GROUP_DEPTH) matchNodes(element, node.nodes!, visit, unmatched, rotation, depth + 1);
  }
}

const LAYERS: Array<{ layer: Layer; selector: string; nodes: (slide: ModelSlide) => ModelNode[] }> = [
  { layer: 'slide', selector: '.slide-wrapper', nodes: (slide) => modelNodes(slide) },
  { layer: 'layout', selector: '.slide-layout-wrapper', nodes: (slide) => modelNodes(slide.slideLayout) },
  { layer: 'master', selector: '.slide-master-wrapper', nodes: (slide) => modelNodes(slide.slideMaster) },
];

// Every drawn layer of every slide (slide, layout and master nodes) with the model nodes it shows.
export function eachDrawnLayer(host: Element, model: ModelPresentation, visit: (slide: ModelSlide, layer: Layer, box: Element, nodes: ModelNode[]) => void): void {
  for (const [index, slide] of model.slides.entries()) {
    const slideBox = host.querySelector(`.pptx-preview-slide-wrapper-${index}`);
    if (!slideBox) continue;
    for (const { layer, selector, nodes } of LAYERS) {
      const box = slideBox.querySelector(selector);
      if (box) visit(slide, layer, box, nodes(slide));
    }
  }
}
