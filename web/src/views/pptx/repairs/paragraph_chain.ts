import { attr, child, childrenInOrder, isElement, type ModelElement } from './model_xml';
import type { Layer, ModelNode, ModelParagraph, ModelSlide } from './presentation_model';
import { modelNodes } from './presentation_model';

// Where a paragraph's properties come from, first to last (later entries win): the default or
// master text style, the master's and layout's matching placeholder, the shape's list style and
// the paragraph's own pPr.

const TITLE_TYPES = new Set(['title', 'ctrTitle', 'subTitle']);

export function paragraphLevel(pPr: ModelElement | null, paragraph: ModelParagraph | undefined): number {
  const own = Number(attr(pPr, 'lvl'));
  const model = Number(paragraph?.props?.level);
  const level = attr(pPr, 'lvl') !== undefined && Number.isFinite(own) ? own : Number.isFinite(model) ? model : 0;
  return Math.min(8, Math.max(0, Math.trunc(level)));
}

const levelKey = (level: number) => `a:lvl${level + 1}pPr`;

const atLevel = (style: ModelElement | null, level: number) => child(style, levelKey(level)) ?? child(style, 'a:defPPr');

function masterTextStyle(slide: ModelSlide, node: ModelNode): ModelElement | null {
  const styles = child(child(slide.slideMaster?.source ?? null, 'p:sldMaster'), 'p:txStyles');
  const type = node.type ?? '';
  return child(styles, TITLE_TYPES.has(type) ? 'p:titleStyle' : type === 'body' ? 'p:bodyStyle' : 'p:otherStyle');
}

// The placeholder of a layout or master that a shape inherits from: the same type, else the same idx.
export function matchingPlaceholder(nodes: ModelNode[], node: ModelNode): ModelNode | null {
  if (node.type === undefined && node.idx === undefined) return null;
  return (node.type !== undefined ? nodes.find((candidate) => candidate.type === node.type) : undefined) ?? (node.idx !== undefined ? nodes.find((candidate) => candidate.idx === node.idx) : undefined) ?? null;
}

const listStyle = (node: ModelNode | null) => child(child(node?.source ?? null, 'p:txBody'), 'a:lstStyle');

export interface ChainInput {
  slide: ModelSlide;
  layer: Layer;
  node: ModelNode;
  defaultTextStyle: ModelElement | undefined;
  pPr: ModelElement | null;
  paragraph?: ModelParagraph;
}

export function paragraphChain({ slide, layer, node, defaultTextStyle, pPr, paragraph }: ChainInput): ModelElement[] {
  const level = paragraphLevel(pPr, paragraph);
  const entries: Array<ModelElement | null> = [node.isTextBox ? atLevel(defaultTextStyle ?? null, level) : atLevel(masterTextStyle(slide, node), level)];
  if (layer !== 'master') entries.push(child(listStyle(matchingPlaceholder(modelNodes(slide.slideMaster), node)), levelKey(level)));
  if (layer === 'slide') entries.push(child(listStyle(matchingPlaceholder(modelNodes(slide.slideLayout), node)), levelKey(level)));
  entries.push(child(child(child(node.source, 'p:txBody'), 'a:lstStyle'), levelKey(level)));
  entries.push(pPr);
  return entries.filter(isElement);
}

// The last entry's value of an attribute.
export function chainAttr(chain: ModelElement[], name: string): string | undefined {
  for (let i = chain.length - 1; i >= 0; i--) {
    const value = attr(chain[i], name);
    if (value !== undefined) return value;
  }
  return undefined;
}

// Every defRPr of the chain merged in order: attributes key by key, child elements by name.
export function defaultRunProperties(chain: ModelElement[]): ModelElement {
  const merged: ModelElement = { attrs: {} };
  for (const entry of chain) {
    const defRPr = child(entry, 'a:defRPr');
    if (!defRPr) continue;
    Object.assign(merged.attrs!, defRPr.attrs);
    for (const { name, element } of childrenInOrder(defRPr)) merged[name] = element;
  }
  return merged;
}

// Run properties over the defaults: the run's own attributes and children win.
export function overlayRunProperties(defaults: ModelElement, rPr: ModelElement | null): ModelElement {
  const merged: ModelElement = { ...defaults, attrs: { ...defaults.attrs } };
  if (!rPr) return merged;
  Object.assign(merged.attrs!, rPr.attrs);
  for (const { name, element } of childrenInOrder(rPr)) merged[name] = element;
  return merged;
}
