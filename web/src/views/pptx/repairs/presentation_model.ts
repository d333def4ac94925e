import { isElement, type ModelElement } from './model_xml';

// The parts of pptx-preview's parsed presentation the repairs read. Its model is untyped, so
// every access checks the shape; what does not fit leaves the drawing as it is.

export interface ModelParagraph {
  rows: Array<{ isBr?: boolean; text?: string; props?: Record<string, unknown> }>;
  props: Record<string, unknown>;
  inheritProps?: Record<string, unknown>;
  inheritRProps: Record<string, unknown>;
}

export interface ModelNode {
  source: ModelElement;
  offset?: { x: number; y: number };
  extend?: { w: number; h: number };
  rotate?: number;
  type?: string;
  idx?: string;
  isTextBox?: boolean;
  nodes?: ModelNode[];
  textBody?: { source?: ModelElement; paragraphs?: ModelParagraph[] };
}

export interface ModelPart {
  nodes: ModelNode[];
  source?: ModelElement;
  // The package part name.
  name?: string;
}

export interface ModelSlide extends ModelPart {
  slideLayout?: ModelPart;
  slideMaster?: ModelPart;
  theme?: { source?: ModelElement };
}

export interface ModelPresentation {
  slides: ModelSlide[];
  defaultTextStyleSource?: ModelElement;
}

export type Layer = 'slide' | 'layout' | 'master';

const isNode = (value: unknown): value is ModelNode => isElement(value) && isElement((value as { source?: unknown }).source);

export function modelNodes(part: unknown): ModelNode[] {
  const nodes = isElement(part) ? part.nodes : null;
  return Array.isArray(nodes) ? nodes.filter(isNode) : [];
}

// The presentation when it has the shape the repairs read, else null.
export function readModel(pptx: unknown): ModelPresentation | null {
  if (!isElement(pptx) || !Array.isArray(pptx.slides)) return null;
  const slides = (pptx.slides as unknown[]).filter(isElement) as unknown as ModelSlide[];
  if (slides.length !== pptx.slides.length) return null;
  const defaultTextStyleSource = isElement(pptx.defaultTextStyleSource) ? pptx.defaultTextStyleSource : undefined;
  return { slides, defaultTextStyleSource };
}
