import { percentage } from './colour_model';
import { attr, child, type ModelElement } from './model_xml';
import { chainAttr } from './paragraph_chain';
import { pxOf, setDeclaration, setDeclarations } from './drawn_style';

// The paragraph steps of the text pass: line spacing, the space around paragraphs,
// justification and the paragraph's margins, breaking and direction.

export interface ParagraphCounters {
  lineSpacing: number;
  paragraphTopMargin: number;
  paragraphSpacing: number;
  paragraphJustification: number;
  paragraphLayout: number;
}

const EMU_PER_PX = 12_700;
// 1,584 points is the largest spacing the format allows.
const MAX_POINTS = 158_400;
const MAX_EMU = 51_206_400;

const isTrue = (text: string | undefined) => text === '1' || text === 'true';
const isFalse = (text: string | undefined) => text === '0' || text === 'false';

const integerWithin = (text: string | undefined, min: number, max: number): number | null => {
  if (text === undefined || !/^-?\d+$/.test(text.trim())) return null;
  const value = Number(text);
  return value >= min && value <= max ? value : null;
};

// The child of that name in the last chain entry that has one.
export function chainChild(chain: ModelElement[], name: string): ModelElement | null {
  for (let i = chain.length - 1; i >= 0; i--) {
    const found = child(chain[i], name);
    if (found) return found;
  }
  return null;
}

// A spacing element (a:spcBef, a:spcAft, a:lnSpc) in px: points, or a share of the font size.
export function spacingPx(spacing: ModelElement | null, fontSize: number): number | null {
  const points = integerWithin(attr(child(spacing, 'a:spcPts'), 'val'), 0, MAX_POINTS);
  if (points !== null) return points / 100;
  const share = percentage(attr(child(spacing, 'a:spcPct'), 'val'));
  return share !== null && share >= 0 && share <= 132 ? share * fontSize : null;
}

const emuPx = (text: string | undefined, min: number) => {
  const value = integerWithin(text, min, MAX_EMU);
  return value === null ? null : `${Number((value / EMU_PER_PX).toFixed(4))}px`;
};

const ALIGNMENT: Record<string, { textAlign: string; last: string }> = {
  l: { textAlign: 'left', last: 'auto' },
  ctr: { textAlign: 'center', last: 'auto' },
  r: { textAlign: 'right', last: 'auto' },
  just: { textAlign: 'justify', last: 'auto' },
  justLow: { textAlign: 'justify', last: 'auto' },
  dist: { textAlign: 'justify', last: 'justify' },
  thaiDist: { textAlign: 'justify', last: 'justify' },
};

const FONT_ALIGNMENT: Record<string, string> = { t: 'top', ctr: 'middle', base: 'baseline', b: 'bottom' };
const KEYWORD_ALIGNMENT = new Set(['', ...Object.values(FONT_ALIGNMENT)]);

export interface DrawnParagraph {
  // The drawn p and the box pptx-preview wraps it in.
  p: HTMLElement;
  chain: ModelElement[];
  bodyPr: ModelElement | null;
  modelAlign: string | undefined;
  first: boolean;
  last: boolean;
}

export const fontSizeOf = (element: HTMLElement) => {
  const size = pxOf(element.style.fontSize);
  return Number.isFinite(size) && size > 0 ? size : 18;
};

function spaceAround({ p, chain, bodyPr, first, last }: DrawnParagraph, counters: ParagraphCounters): void {
  const holder = p.parentElement;
  if (!holder) return;
  const size = fontSizeOf(p);
  const line = spacingPx(chainChild(chain, 'a:lnSpc'), size);
  if (line !== null && child(chainChild(chain, 'a:lnSpc'), 'a:spcPts') && line > 0 && setDeclaration(p, 'line-height', `${line}px`)) counters.lineSpacing++;
  const edges = isTrue(chainAttr(chain, 'spcFirstLastPara'));
  const before = first && !edges ? null : spacingPx(chainChild(chain, 'a:spcBef'), size);
  const after = last && !edges ? null : spacingPx(chainChild(chain, 'a:spcAft'), size);
  if (before === null && attr(bodyPr, 'anchor') === 't' && attr(bodyPr, 'tIns') === '0' && holder.style.marginTop === `${Math.floor(0.2 * size)}px` && setDeclaration(holder, 'margin-top', '0px'))
    counters.paragraphTopMargin++;
  // pptx-preview draws point spacing as padding; the margin takes its place.
  const spacing: Record<string, string> = {};
  if (before !== null) Object.assign(spacing, { 'margin-top': `${before}px`, 'padding-top': '0px' });
  if (after !== null) Object.assign(spacing, { 'margin-bottom': `${after}px`, 'padding-bottom': '0px' });
  if (setDeclarations(holder, spacing)) counters.paragraphSpacing++;
}

function justify({ p, chain, modelAlign }: DrawnParagraph, counters: ParagraphCounters): void {
  // A right-to-left paragraph without its own alignment reads from the right.
  const alignment = ALIGNMENT[chainAttr(chain, 'algn') ?? (isTrue(chainAttr(chain, 'rtl')) ? 'r' : modelAlign) ?? ''];
  if (alignment && setDeclarations(p, { 'text-align': alignment.textAlign, 'text-align-last': alignment.last })) counters.paragraphJustification++;
}

function layout({ p, chain }: DrawnParagraph, counters: ParagraphCounters): void {
  const own: Record<string, string> = {};
  const marL = chainAttr(chain, 'marL');
  const indent = chainAttr(chain, 'indent');
  // pptx-preview pads by margin and indent together; they are two things.
  if (marL !== undefined || indent !== undefined) {
    const left = emuPx(marL ?? '0', 0);
    const first = emuPx(indent ?? '0', -MAX_EMU);
    if (left !== null && first !== null) Object.assign(own, { 'padding-left': left, 'text-indent': first });
  }
  const right = emuPx(chainAttr(chain, 'marR'), 0);
  if (right !== null) own['padding-right'] = right;
  const latin = chainAttr(chain, 'latinLnBrk');
  const eastAsian = chainAttr(chain, 'eaLnBrk');
  const breaking = latin === undefined && eastAsian === undefined ? null : isTrue(latin) ? 'break-all' : isFalse(eastAsian) ? 'keep-all' : 'normal';
  if (breaking) Object.assign(own, { 'word-break': breaking, 'overflow-wrap': 'normal' });
  const tab = emuPx(chainAttr(chain, 'defTabSz'), 1);
  if (tab !== null) own['tab-size'] = tab;
  const hanging = chainAttr(chain, 'hangingPunct');
  if (isTrue(hanging) || isFalse(hanging)) own['hanging-punctuation'] = isTrue(hanging) ? 'allow-end' : 'none';
  if (isTrue(chainAttr(chain, 'rtl'))) own.direction = 'rtl';
  let changed = setDeclarations(p, own);
  const children = Array.from(p.children).filter((element): element is HTMLElement => element instanceof HTMLElement);
  if (breaking) for (const element of children) if (setDeclarations(element, { 'word-break': breaking, 'overflow-wrap': 'normal' })) changed = true;
  const fontAlign = FONT_ALIGNMENT[chainAttr(chain, 'fontAlgn') ?? ''];
  // A run's own baseline shift wins over the paragraph's font alignment.
  if (fontAlign) for (const element of children) if (KEYWORD_ALIGNMENT.has(element.style.verticalAlign) && setDeclaration(element, 'vertical-align', fontAlign)) changed = true;
  if (changed) counters.paragraphLayout++;
}

export function formatParagraph(paragraph: DrawnParagraph, counters: ParagraphCounters): void {
  spaceAround(paragraph, counters);
  justify(paragraph, counters);
  layout(paragraph, counters);
}
