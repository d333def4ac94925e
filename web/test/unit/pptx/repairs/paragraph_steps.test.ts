// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import type { ModelElement } from '../../../../src/views/pptx/repairs/model_xml';
import type { ModelNode } from '../../../../src/views/pptx/repairs/presentation_model';
import { repairText } from '../../../../src/views/pptx/repairs/text_repairs';

// One text box of several paragraphs, drawn as pptx-preview draws them: a holder with a top
// margin of a fifth of the size, a p, an optional bullet span, then one span per run.

interface Paragraph {
  // The whole source paragraph and the drawn p's content, when the one run is not enough.
  source?: ModelElement;
  html?: string;
  rows?: number;
  pPr?: ModelElement;
  rPr?: Record<string, string>;
  bullet?: string;
  props?: Record<string, unknown>;
}

const text = (i: number) => `Paragraph ${i}`;

function drawn(paragraphs: Paragraph[]): HTMLElement {
  const holders = paragraphs
    .map(({ bullet, html }, i) => `<div style="margin: 4px 0px 0px; padding: 0px;"><p style="font-size: 20px; text-align: center;">${bullet ? `<span>${bullet}</span>` : ''}${html ?? `<span>${text(i)}</span>`}</p></div>`)
    .join('');
  const host = document.createElement('div');
  host.innerHTML = `<div class="pptx-preview-slide-wrapper-0"><div class="slide-wrapper"><div class="shape-wrapper" style="left: 0px; top: 0px; width: 400px; height: 300px;"><svg></svg><div class="text-wrapper" style="left: 5px; width: 390px;">${holders}</div></div></div></div>`;
  document.body.replaceChildren(host);
  return host;
}

function presentation(paragraphs: Paragraph[], bodyPr: ModelElement = {}) {
  const node: ModelNode = {
    offset: { x: 0, y: 0 },
    extend: { w: 400, h: 300 },
    isTextBox: true,
    source: {
      'p:txBody': {
        'a:bodyPr': bodyPr,
        'a:p': paragraphs.map(({ source, pPr, rPr }, i) => source ?? { ...(pPr ? { 'a:pPr': pPr } : {}), 'a:r': { attrs: { order: 1 }, ...(rPr ? { 'a:rPr': { attrs: rPr } } : {}), 'a:t': text(i) } }),
      },
    },
    textBody: { paragraphs: paragraphs.map(({ props, rows }, i) => ({ rows: Array.from({ length: rows ?? 1 }, () => ({ text: text(i) })), props: props ?? {}, inheritRProps: {} })) },
  };
  return { slides: [{ nodes: [node] }] };
}

// Runs the pass and answers the inline style of the chosen element of each paragraph.
function repaired(paragraphs: Paragraph[], read: (p: HTMLElement) => string, bodyPr?: ModelElement): string[] {
  const host = drawn(paragraphs);
  const deck = presentation(paragraphs, bodyPr);
  repairText(host, deck, []);
  const once = host.innerHTML;
  repairText(host, deck, []);
  expect(host.innerHTML).toBe(once);
  return Array.from(host.querySelectorAll<HTMLElement>('.text-wrapper p')).map(read);
}

const pts = (name: string, val: string) => ({ [name]: { 'a:spcPts': { attrs: { val } } } });
const pct = (name: string, val: string) => ({ [name]: { 'a:spcPct': { attrs: { val } } } });
const holder = (p: HTMLElement) => `${p.parentElement!.style.marginTop}|${p.parentElement!.style.marginBottom}`;

test.each([
  { name: 'fixed line spacing', paragraphs: [{ pPr: pts('a:lnSpc', '2400') }], read: (p: HTMLElement) => p.style.lineHeight, expected: ['24px'] },
  { name: 'space before from the second paragraph on', paragraphs: [{ pPr: pts('a:spcBef', '1200') }, { pPr: pts('a:spcBef', '1200') }], read: holder, expected: ['4px|0px', '12px|0px'] },
  { name: 'space after up to the last paragraph', paragraphs: [{ pPr: pts('a:spcAft', '600') }, { pPr: pts('a:spcAft', '600') }], read: holder, expected: ['4px|6px', '4px|0px'] },
  { name: 'edge paragraphs with spcFirstLastPara', paragraphs: [{ pPr: { attrs: { spcFirstLastPara: '1' }, ...pts('a:spcBef', '1200') } }], read: holder, expected: ['12px|0px'] },
  { name: 'space as a share of the font size', paragraphs: [{}, { pPr: pct('a:spcBef', '50000') }], read: holder, expected: ['4px|0px', '10px|0px'] },
  { name: 'negative space is left as drawn', paragraphs: [{}, { pPr: pts('a:spcBef', '-1200') }], read: holder, expected: ['4px|0px', '4px|0px'] },
  { name: 'justified with a free last line', paragraphs: [{ pPr: { attrs: { algn: 'just' } } }], read: (p: HTMLElement) => `${p.style.textAlign}|${p.style.textAlignLast}`, expected: ['justify|auto'] },
  { name: 'Thai distribution justifies the last line', paragraphs: [{ pPr: { attrs: { algn: 'thaiDist' } } }], read: (p: HTMLElement) => `${p.style.textAlign}|${p.style.textAlignLast}`, expected: ['justify|justify'] },
  { name: 'the model alignment when the chain has none', paragraphs: [{ props: { align: 'r' } }], read: (p: HTMLElement) => p.style.textAlign, expected: ['right'] },
  { name: 'margin and hanging indent', paragraphs: [{ pPr: { attrs: { marL: '457200', indent: '-228600', marR: '127000' } } }], read: (p: HTMLElement) => `${p.style.paddingLeft}|${p.style.textIndent}|${p.style.paddingRight}`, expected: ['36px|-18px|10px'] },
  { name: 'right to left reads from the right', paragraphs: [{ pPr: { attrs: { rtl: '1' } } }], read: (p: HTMLElement) => `${p.style.direction}|${p.style.textAlign}`, expected: ['rtl|right'] },
  { name: 'Latin line breaking anywhere', paragraphs: [{ pPr: { attrs: { latinLnBrk: '1' } } }], read: (p: HTMLElement) => `${p.style.wordBreak}|${(p.lastElementChild as HTMLElement).style.wordBreak}`, expected: ['break-all|break-all'] },
  { name: 'East Asian words kept whole', paragraphs: [{ pPr: { attrs: { eaLnBrk: '0' } } }], read: (p: HTMLElement) => p.style.wordBreak, expected: ['keep-all'] },
  { name: 'font alignment on the runs', paragraphs: [{ pPr: { attrs: { fontAlgn: 'ctr' } } }], read: (p: HTMLElement) => (p.lastElementChild as HTMLElement).style.verticalAlign, expected: ['middle'] },
])('$name', ({ paragraphs, read, expected }) => {
  expect(repaired(paragraphs, read)).toEqual(expected);
});

test('a top-anchored body without top inset loses the top margin pptx-preview adds', () => {
  expect(repaired([{}, {}], holder, { attrs: { anchor: 't', tIns: '0' } })).toEqual(['0px|0px', '0px|0px']);
  expect(repaired([{}], holder, { attrs: { anchor: 't', tIns: '45720' } })).toEqual(['4px|0px']);
});

const bullet = (p: HTMLElement) => p.firstElementChild!.textContent!;
const numbered = (lvl: string, startAt?: string, type = 'arabicPeriod'): Paragraph => ({ pPr: { attrs: { lvl }, 'a:buAutoNum': { attrs: { type, ...(startAt ? { startAt } : {}) } } }, bullet: '1.' });

test.each([
  { name: 'a second level starting at 5, then the first level counting on', paragraphs: [numbered('0'), numbered('1', '5'), numbered('1'), numbered('0')], expected: ['1.', '5.', '6.', '2.'] },
  { name: 'alphabetic and parenthesised forms', paragraphs: [numbered('0', '26', 'alphaLcParenR'), numbered('0', undefined, 'alphaLcParenR'), numbered('0', undefined, 'alphaUcParenBoth')], expected: ['z)', 'aa)', '(AB)'] },
  { name: 'roman numbers stop at 3,999', paragraphs: [numbered('0', '3999', 'romanUcPeriod'), numbered('0', undefined, 'romanUcPeriod')], expected: ['MMMCMXCIX.', '1.'] },
  { name: 'circled numbers to twenty', paragraphs: [numbered('0', '20', 'circleNumDbPlain'), numbered('0', undefined, 'circleNumDbPlain')], expected: ['⑳', '21'] },
  { name: 'a bullet character replaces the drawn one', paragraphs: [{ pPr: { 'a:buChar': { attrs: { char: '–' } } }, bullet: '■' }], expected: ['–'] },
  { name: 'no bullet in the chain and none in the model leaves the span', paragraphs: [{ bullet: '■' }], expected: ['■'] },
])('$name', ({ paragraphs, expected }) => {
  expect(repaired(paragraphs, bullet)).toEqual(expected);
});

test('the bullet takes its font, size and colour from the chain and carries its number', () => {
  const pPr = {
    attrs: {},
    'a:buAutoNum': { attrs: { type: 'arabicParenR', startAt: '3' } },
    'a:buFont': { attrs: { typeface: 'Calibri' } },
    'a:buSzPct': { attrs: { val: '150000' } },
    'a:buClr': { 'a:srgbClr': { attrs: { val: 'FF0000' } } },
  };
  const [style] = repaired([{ pPr, bullet: '1.' }], (p) => {
    const span = p.firstElementChild as HTMLElement;
    return [span.textContent, span.dataset.pptxAutoNumber, span.dataset.pptxAutoNumberValue, span.style.fontFamily, span.style.fontSize, span.style.color].join('|');
  });
  expect(style).toMatch(/^3\)\|arabicParenR\|3\|"?Calibri"?, "DM Sans"\|30px\|rgb\(255, 0, 0\)$/);
});

test('run properties beyond fonts: size under the body scale, weight, kerning, highlight and underline colour', () => {
  const rPr = { sz: '2400', b: '1', i: '0', kern: '1200', lang: 'de-DE', u: 'sng' };
  const paragraphs: Paragraph[] = [{ rPr }];
  const host = drawn(paragraphs);
  const deck = presentation(paragraphs, { 'a:normAutofit': { attrs: { fontScale: '50000' } } });
  const run = deck.slides[0]!.nodes[0]!.source['p:txBody'] as { 'a:p': Array<{ 'a:r': { 'a:rPr': ModelElement } }> };
  Object.assign(run['a:p'][0]!['a:r']['a:rPr'], { 'a:highlight': { 'a:srgbClr': { attrs: { val: 'FFFF00' } } }, 'a:uFill': { 'a:solidFill': { 'a:srgbClr': { attrs: { val: '0000FF' } } } } });
  repairText(host, deck, []);
  const span = host.querySelector<HTMLElement>('p span')!;
  expect([span.style.fontSize, span.style.fontWeight, span.style.fontStyle, span.style.fontKerning, span.lang, span.style.backgroundColor, span.style.textDecorationColor]).toEqual(['12px', 'bold', 'normal', 'normal', 'de-DE', 'rgb(255, 255, 0)', 'rgb(0, 0, 255)']);
});

test.each([{ sz: '1000000000' }, { sz: '-100' }, { sz: '12.5' }])('size %o is left as drawn', (rPr) => {
  expect(repaired([{ rPr }], (p) => (p.lastElementChild as HTMLElement).style.fontSize)).toEqual(['']);
});

const wrapperOf = (p: HTMLElement) => p.closest<HTMLElement>('.text-wrapper')!;

test.each<{ name: string; bodyPr: Record<string, string>; read: (wrapper: HTMLElement) => string; expected: string }>([
  { name: 'vertical text', bodyPr: { vert: 'vert' }, read: (w: HTMLElement) => `${w.style.writingMode}|${w.style.textOrientation}|${w.style.height}`, expected: 'vertical-rl|sideways|300px' },
  { name: 'Mongolian vertical text', bodyPr: { vert: 'mongolianVert' }, read: (w: HTMLElement) => `${w.style.writingMode}|${w.style.textOrientation}`, expected: 'vertical-lr|mixed' },
  { name: 'two columns read right to left', bodyPr: { numCol: '2', spcCol: '254000', rtlCol: '1' }, read: (w: HTMLElement) => `${w.style.columnCount}|${w.style.columnGap}|${w.style.direction}|${w.querySelector('p')!.style.direction}`, expected: '2|20px|rtl|ltr' },
  { name: 'seventeen columns are left as drawn', bodyPr: { numCol: '17' }, read: (w: HTMLElement) => w.style.columnCount, expected: '' },
  { name: 'text turned a quarter', bodyPr: { rot: '5400000' }, read: (w: HTMLElement) => `${w.style.transform}|${w.getAttribute('data-pptx-text-rotation')}`, expected: 'rotate(90deg)|90' },
  { name: 'a turn beyond 360 degrees', bodyPr: { rot: '21660000' }, read: (w: HTMLElement) => w.style.transform, expected: '' },
  { name: 'a box centred on its anchor', bodyPr: { anchorCtr: '1' }, read: (w: HTMLElement) => `${w.style.left}|${w.style.width}|${w.style.maxWidth}|${w.style.transform}`, expected: '200px|max-content|390px|translateX(-50%)' },
  { name: 'no wrapping', bodyPr: { wrap: 'none' }, read: (w: HTMLElement) => `${w.querySelector('p')!.style.whiteSpace}|${w.querySelector('p')!.style.wordBreak}`, expected: 'nowrap|normal' },
])('body: $name', ({ bodyPr, read, expected }) => {
  const [style] = repaired([{}], (p) => read(wrapperOf(p)), { attrs: bodyPr });
  expect(style).toBe(expected);
});

test('an empty paragraph takes its end properties, and its top margin follows the new size', () => {
  const empty: Paragraph = { source: { 'a:endParaRPr': { attrs: { sz: '4000', b: '1' } } }, rows: 0, html: '<span style="font-size: 20px;">&nbsp;</span>' };
  const [style] = repaired([empty], (p) => `${(p.firstElementChild as HTMLElement).style.fontSize}|${(p.firstElementChild as HTMLElement).style.fontWeight}|${p.style.fontSize}|${p.parentElement!.style.marginTop}`);
  expect(style).toBe('40px|bold|40px|8px');
});

describe('cached fields', () => {
  const field = (order: number, type?: string, t = '3') => ({ attrs: { order, ...(type ? { type } : {}) }, 'a:rPr': { attrs: { b: '1' } }, 'a:t': t });
  const read = (p: HTMLElement) => Array.from(p.children, (element) => `${element.textContent}${element.getAttribute('data-pptx-cached-field') ? `[${element.getAttribute('data-pptx-cached-field')}]` : ''}`).join(' ');

  test.each([
    { name: 'a slide number alone replaces the drawn space', paragraph: { source: { 'a:fld': field(1, 'slidenum') }, rows: 0, html: '<span>&nbsp;</span>' }, expected: '3[slidenum]' },
    { name: 'a field between two runs goes before the second', paragraph: { source: { 'a:r': [{ attrs: { order: 1 }, 'a:t': 'Page ' }, { attrs: { order: 3 }, 'a:t': ' of 9' }], 'a:fld': field(2) }, rows: 2, html: '<span>Page </span><span> of 9</span>' }, expected: 'Page  3[field]  of 9' },
    { name: 'a field after the last run goes at the end', paragraph: { source: { 'a:r': { attrs: { order: 1 }, 'a:t': 'Date: ' }, 'a:fld': field(2, 'datetime1', '17/12/2026') }, rows: 1, html: '<span>Date: </span>' }, expected: 'Date:  17/12/2026[datetime1]' },
    { name: 'a field without text adds nothing', paragraph: { source: { 'a:fld': field(1, 'slidenum', '') }, rows: 0, html: '<span>&nbsp;</span>' }, expected: '\u00a0' },
  ])('$name', ({ paragraph, expected }) => {
    expect(repaired([paragraph], read)).toEqual([expected]);
  });
});
