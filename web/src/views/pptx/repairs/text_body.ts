import { pxOf, setDeclaration, setDeclarations } from './drawn_style';
import { attr, type ModelElement } from './model_xml';

// The text body's own properties pptx-preview leaves out: no wrapping, text rotation and
// upright text, vertical writing, columns and a box centred on its anchor. Transforms are added
// once each, remembered in their markers.

const isTrue = (text: string | undefined) => text === '1' || text === 'true';
const EMU_PER_PX = 12_700;

const VERTICAL: Record<string, { mode: string; orientation: string }> = {
  vert: { mode: 'vertical-rl', orientation: 'sideways' },
  vert270: { mode: 'sideways-lr', orientation: 'sideways' },
  mongolianVert: { mode: 'vertical-lr', orientation: 'mixed' },
};

export interface TextBodyInput {
  wrapper: HTMLElement;
  bodyPr: ModelElement | null;
  // The rotation of the shape and its groups, and its height.
  rotation: number;
  height: number;
  // Each drawn p with whether its own properties read right to left.
  paragraphs: Array<{ p: HTMLElement; rtl: boolean }>;
}

function addTransform(element: HTMLElement, marker: string, value: string, transform: string): boolean {
  if (element.hasAttribute(marker)) return false;
  const current = element.style.transform;
  element.style.transform = current && current !== 'none' ? `${current} ${transform}` : transform;
  element.setAttribute(marker, value);
  return true;
}

// The body's rotation in degrees: an integer text, non-zero, at most a full turn either way.
function textRotation(bodyPr: ModelElement | null): number | null {
  const text = attr(bodyPr, 'rot');
  if (text === undefined || !/^-?\d+$/.test(text.trim())) return null;
  const degrees = Number(text) / 60_000;
  return degrees !== 0 && Math.abs(degrees) <= 360 ? degrees : null;
}

// Answers whether the box changed.
export function formatTextBody({ wrapper, bodyPr, rotation, height, paragraphs }: TextBodyInput): boolean {
  if (!bodyPr) return false;
  let changed = false;
  const write = (element: HTMLElement, declarations: Record<string, string>) => {
    if (setDeclarations(element, declarations)) changed = true;
  };
  if (attr(bodyPr, 'wrap') === 'none') {
    for (const { p } of paragraphs) {
      write(p, { 'white-space': 'nowrap', 'word-break': 'normal' });
      for (const element of p.children) if (element instanceof HTMLElement) write(element, { 'word-break': 'normal' });
    }
  }
  const vertical = VERTICAL[attr(bodyPr, 'vert') ?? ''];
  if (vertical) write(wrapper, { 'writing-mode': vertical.mode, 'text-orientation': vertical.orientation, height: `${height}px` });
  const columns = Number(attr(bodyPr, 'numCol'));
  if (!vertical && Number.isInteger(columns) && columns >= 2 && columns <= 16) {
    const gap = Number(attr(bodyPr, 'spcCol') ?? '0');
    const declarations: Record<string, string> = { 'column-count': String(columns), 'column-fill': 'auto', height: `${height}px` };
    if (Number.isInteger(gap) && gap >= 0 && gap <= 51_206_400) declarations['column-gap'] = `${Number((gap / EMU_PER_PX).toFixed(4))}px`;
    if (isTrue(attr(bodyPr, 'rtlCol'))) {
      declarations.direction = 'rtl';
      for (const { p, rtl } of paragraphs) if (setDeclaration(p, 'direction', rtl ? 'rtl' : 'ltr')) changed = true;
    }
    write(wrapper, declarations);
  }
  const turn = textRotation(bodyPr);
  const counter = isTrue(attr(bodyPr, 'upright')) ? -(rotation + (turn ?? 0)) : 0;
  if ((turn !== null || counter !== 0) && setDeclaration(wrapper, 'transform-origin', 'center center')) changed = true;
  if (turn !== null && addTransform(wrapper, 'data-pptx-text-rotation', String(turn), `rotate(${turn}deg)`)) changed = true;
  if (counter !== 0 && addTransform(wrapper, 'data-pptx-upright', String(counter), `rotate(${counter}deg)`)) changed = true;
  if (isTrue(attr(bodyPr, 'anchorCtr')) && !wrapper.hasAttribute('data-pptx-anchor-center')) {
    const left = pxOf(wrapper.style.left);
    const width = pxOf(wrapper.style.width);
    if (Number.isFinite(left) && Number.isFinite(width)) {
      write(wrapper, { left: `${left + width / 2}px`, width: 'max-content', 'max-width': `${width}px` });
      addTransform(wrapper, 'data-pptx-anchor-center', `${left}`, 'translateX(-50%)');
    }
  }
  return changed;
}
