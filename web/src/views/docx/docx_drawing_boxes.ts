import type { BoxParagraph, Drawing } from './docx_drawings';

const SIMPLE_SHAPES = new Set(['rect', 'roundRect', 'ellipse', 'line']);
const FLOATING_WRAPS = new Set(['square', 'tight', 'through']);

const pt = (value: number) => `${value}pt`;

// docx-preview's drawing boxes: relatively placed divs with no text indent.
function drawingBoxes(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>('section.docx > article div')).filter(
    (box) => box.style.position === 'relative' && box.style.textIndent === '0px' && ['inline-block', 'block'].includes(box.style.display),
  );
}

function fallbackKind(box: HTMLElement, drawing: Drawing): 'textbox' | 'shape' | null {
  if (box.querySelector('img, svg, iframe') || (box.textContent ?? '').trim() !== '') return null;
  if (drawing.paragraphs.length > 0) return 'textbox';
  const shape = drawing.presetGeometry;
  if (shape && SIMPLE_SHAPES.has(shape) && (drawing.fill || drawing.outline || shape === 'line')) return 'shape';
  return null;
}

function paragraphElement(document: Document, paragraph: BoxParagraph): HTMLElement {
  const element = document.createElement('p');
  element.style.whiteSpace = 'pre-wrap';
  element.style.margin = '0';
  if (paragraph.align) element.style.textAlign = paragraph.align === 'both' ? 'justify' : paragraph.align;
  if (paragraph.marginTopPt !== null) element.style.marginTop = pt(paragraph.marginTopPt);
  if (paragraph.marginBottomPt !== null) element.style.marginBottom = pt(paragraph.marginBottomPt);
  if (paragraph.marginLeftPt !== null) element.style.marginLeft = pt(paragraph.marginLeftPt);
  if (paragraph.marginRightPt !== null) element.style.marginRight = pt(paragraph.marginRightPt);
  if (paragraph.textIndentPt !== null) element.style.textIndent = pt(paragraph.textIndentPt);
  if (paragraph.lineHeight !== null) element.style.lineHeight = paragraph.lineHeight;
  for (const run of paragraph.runs) {
    const span = document.createElement('span');
    span.textContent = run.text;
    if (run.bold) span.style.fontWeight = 'bold';
    if (run.italic) span.style.fontStyle = 'italic';
    if (run.underline) span.style.textDecoration = 'underline';
    if (run.color) span.style.color = run.color;
    if (run.fontFamily) span.style.fontFamily = run.fontFamily;
    if (run.fontSizePt !== null) span.style.fontSize = pt(run.fontSizePt);
    element.append(span);
  }
  return element;
}

function fallbackBox(document: Document, drawing: Drawing, kind: 'textbox' | 'shape'): HTMLElement {
  const box = document.createElement('div');
  box.className = 'docx-textbox-fallback';
  box.setAttribute('data-tiru-docx-fallback', kind);
  const style = box.style;
  style.boxSizing = 'border-box';
  style.width = drawing.widthPt !== null ? pt(drawing.widthPt) : '100%';
  style.height = drawing.heightPt !== null ? pt(drawing.heightPt) : '100%';
  style.overflow = 'hidden';
  style.background = drawing.fill ?? 'transparent';
  const border = drawing.outline ? `${pt(drawing.outlineWidthPt ?? 0.75)} solid ${drawing.outline}` : '';
  if (drawing.presetGeometry === 'line') {
    style.borderTop = border || `0.75pt solid currentColor`;
  } else if (border) {
    style.border = border;
  }
  if (drawing.presetGeometry === 'roundRect') style.borderRadius = '8pt';
  if (drawing.presetGeometry === 'ellipse') style.borderRadius = '50%';
  style.padding = [drawing.insetTopPt ?? 3.6, drawing.insetRightPt ?? 7.2, drawing.insetBottomPt ?? 3.6, drawing.insetLeftPt ?? 7.2].map(pt).join(' ');
  style.display = 'flex';
  style.flexDirection = 'column';
  if (drawing.verticalAnchor === 'ctr') style.justifyContent = 'center';
  if (drawing.verticalAnchor === 'b') style.justifyContent = 'flex-end';
  box.append(...drawing.paragraphs.map((paragraph) => paragraphElement(document, paragraph)));
  return box;
}

// Pairs the first rendered boxes with the first drawings; answers how many fallbacks were added.
export function applyDrawings(root: HTMLElement, drawings: Drawing[]): number {
  const boxes = drawingBoxes(root);
  let fallbacks = 0;
  for (let i = 0; i < Math.min(boxes.length, drawings.length); i++) {
    const box = boxes[i]!;
    const drawing = drawings[i]!;
    box.classList.add('docx-drawing');
    box.setAttribute('data-docx-wrap', drawing.wrap);
    const margin = (value: number | null) => (value !== null ? pt(value) : '');
    box.style.marginTop = margin(drawing.distanceTopPt);
    box.style.marginRight = margin(drawing.distanceRightPt);
    box.style.marginBottom = margin(drawing.distanceBottomPt);
    box.style.marginLeft = margin(drawing.distanceLeftPt);
    if (FLOATING_WRAPS.has(drawing.wrap) && (drawing.alignX === 'left' || drawing.alignX === 'right')) box.style.cssFloat = drawing.alignX;
    if (drawing.behindDocument) {
      box.style.zIndex = '0';
      box.style.pointerEvents = 'none';
    }
    const kind = fallbackKind(box, drawing);
    if (kind) {
      box.append(fallbackBox(root.ownerDocument, drawing, kind));
      fallbacks++;
    }
  }
  return fallbacks;
}
