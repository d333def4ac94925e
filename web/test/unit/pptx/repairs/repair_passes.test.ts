// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import { MAX_GROUP_DEPTH, matchNodes } from '../../../../src/views/pptx/repairs/box_matching';
import { repairEffects } from '../../../../src/views/pptx/repairs/effect_repairs';
import type { ModelNode } from '../../../../src/views/pptx/repairs/presentation_model';
import { repairText } from '../../../../src/views/pptx/repairs/text_repairs';

// A drawn deck as the drawing library lays it out, and its model, made small by hand.
const EMU = 12_700;
const at = (x: number, y: number, w: number, h: number) => ({ offset: { x, y }, extend: { w, h } });

function shapeNode(x: number, y: number, effects: Record<string, unknown> = {}, rotate = 0): ModelNode {
  return {
    ...at(x, y, 100, 50),
    rotate,
    source: {
      'p:spPr': { 'a:effectLst': effects },
      'p:txBody': { 'a:p': { 'a:r': { 'a:rPr': { attrs: { lang: 'en-US', order: 2 }, 'a:latin': { attrs: { typeface: 'Arial', order: 3 } } }, 'a:t': 'Hello', attrs: { order: 1 } }, attrs: { order: 0 } } },
    },
    textBody: { paragraphs: [{ rows: [{ text: 'Hello' }], props: {}, inheritRProps: {} }] },
  };
}

function drawnShape(x: number, y: number): string {
  return `<div class="shape-wrapper" style="left: ${x}px; top: ${y}px; width: 100px; height: 50px;"><svg></svg><div class="text-wrapper"><div><p><span>Hello</span></p></div></div></div>`;
}

function page(shapes: Array<[number, number]>): HTMLElement {
  const host = document.createElement('div');
  host.innerHTML = `<div class="pptx-preview-slide-wrapper-0"><div class="slide-master-wrapper"></div><div class="slide-layout-wrapper"></div><div class="slide-wrapper">${shapes.map(([x, y]) => drawnShape(x, y)).join('')}</div></div>`;
  document.body.replaceChildren(host);
  return host;
}

const shadow = { 'a:outerShdw': { attrs: { blurRad: String(4 * EMU), dist: String(10 * EMU), dir: '2700000', order: 5 }, 'a:srgbClr': { attrs: { val: '000000', order: 6 }, 'a:alpha': { attrs: { val: '50000', order: 7 } } } } };

test('a shape 0.4 px off its model is repaired and one 0.6 px off is not', () => {
  const host = page([
    [10.4, 10],
    [200, 10.6],
  ]);
  const presentation = { slides: [{ nodes: [shapeNode(10, 10, shadow), shapeNode(200, 10, shadow)] }] };
  const counters = repairEffects(host, presentation);
  const [near, far] = host.querySelectorAll('.shape-wrapper');
  expect(near!.hasAttribute('data-pptx-outer-shadow')).toBe(true);
  expect(near!.querySelector('svg')!.style.filter).toBe('drop-shadow(7.0711px 7.0711px 4px rgba(0, 0, 0, 0.5))');
  expect(far!.hasAttribute('data-pptx-outer-shadow')).toBe(false);
  expect(counters).toMatchObject({ outerShadows: 1, unmatchedNodes: 1 });
  expect(repairText(host, presentation, []).fontFamilyRuns).toBe(1);
  expect(near!.querySelector('span')!.style.fontFamily).toMatch(/^"?Arial"?, "DM Sans"$/);
  expect(far!.querySelector('span')!.style.fontFamily).toBe('');
});

test('running both passes twice leaves the drawing unchanged the second time', () => {
  const host = page([[10, 10]]);
  const glow = { ...shadow, 'a:glow': { attrs: { rad: String(6 * EMU), order: 8 }, 'a:srgbClr': { attrs: { val: 'FFC000', order: 9 } } }, 'a:blur': { attrs: { rad: String(2 * EMU), grow: '0', order: 4 } } };
  const presentation = { slides: [{ nodes: [shapeNode(10, 10, glow, 30)] }] };
  repairText(host, presentation, []);
  repairEffects(host, presentation);
  const once = host.innerHTML;
  expect(once).toContain('data-pptx-glow');
  expect(once).toContain('data-pptx-blur');
  repairText(host, presentation, []);
  repairEffects(host, presentation);
  expect(host.innerHTML).toBe(once);
});

test('soft edge, inner shadow and reflection are drawn once, with their filters in the shape\'s defs', () => {
  const host = page([[10, 10]]);
  const effects = {
    'a:softEdge': { attrs: { rad: String(6 * EMU), order: 4 } },
    'a:innerShdw': { attrs: { blurRad: String(4 * EMU), dist: String(3 * EMU), dir: '5400000', order: 5 }, 'a:srgbClr': { attrs: { val: '000000', order: 6 }, 'a:alpha': { attrs: { val: '40000', order: 7 } } } },
    'a:reflection': { attrs: { algn: 'ctr', sy: '-100000', endPos: '60000', order: 8 } },
  };
  const presentation = { slides: [{ nodes: [shapeNode(10, 10, effects)] }] };
  expect(repairEffects(host, presentation)).toMatchObject({ softEdges: 1, innerShadows: 1, reflections: 1, unsupportedEffects: 0 });
  const box = host.querySelector<HTMLElement>('.slide-wrapper > .shape-wrapper')!;
  const svg = box.querySelector(':scope > svg')!;
  const defs = svg.firstElementChild!;
  expect(defs.hasAttribute('data-pptx-effect-defs')).toBe(true);
  const ids = Array.from(defs.querySelectorAll('filter'), (filter) => filter.id);
  expect(ids).toEqual([expect.stringMatching(/^pptx-soft-edge-\d+$/), expect.stringMatching(/^pptx-inner-shadow-\d+$/)]);
  expect((svg as SVGElement).style.filter).toBe(ids.map((id) => `url(#${id})`).join(' '));
  expect(defs.querySelector('feMorphology')!.getAttribute('radius')).toBe('6');
  expect(defs.querySelector('feFlood')!.getAttribute('flood-opacity')).toBe('0.4');
  // The region grows by 4 × blur + the offset on each side: 19 px of 100 × 50.
  expect(['x', 'y', 'width', 'height'].map((name) => defs.querySelectorAll('filter')[1]!.getAttribute(name))).toEqual(['-19%', '-38%', '138%', '176%']);
  const layer = box.previousElementSibling as HTMLElement;
  expect(layer.getAttribute('data-pptx-reflection-layer')).not.toBeNull();
  expect([layer.getAttribute('aria-hidden'), layer.hasAttribute('inert'), layer.style.pointerEvents, layer.style.transformOrigin, layer.style.transform]).toEqual(['true', true, 'none', 'center center', 'translate(0px, 0px) skewX(0deg) skewY(0deg) scale(1, -1)']);
  expect(layer.querySelector('.shape-wrapper')!.getAttribute('contenteditable')).toBe('false');
  repairText(host, presentation, []);
  const once = host.innerHTML;
  repairText(host, presentation, []);
  repairEffects(host, presentation);
  expect(host.innerHTML).toBe(once);
});

test('a reflection on a turned shape counts as unsupported', () => {
  const host = page([[10, 10]]);
  const presentation = { slides: [{ nodes: [shapeNode(10, 10, { 'a:reflection': { attrs: { order: 1 } } }, 30)] }] };
  expect(repairEffects(host, presentation)).toMatchObject({ reflections: 0, unsupportedEffects: 1 });
});

test('the second run of a drawing twice repaired is a no-op', () => {
  const host = page([[10, 10]]);
  const presentation = { slides: [{ nodes: [shapeNode(10, 10, shadow)] }] };
  repairText(host, presentation, []);
  repairEffects(host, presentation);
  const once = host.innerHTML;
  repairText(host, presentation, []);
  repairEffects(host, presentation);
  expect(host.innerHTML).toBe(once);
});

test('an effect graph counts as unsupported and draws nothing', () => {
  const host = page([[10, 10]]);
  const node = shapeNode(10, 10);
  node.source['p:spPr'] = { 'a:effectDag': { attrs: { order: 1 } } };
  expect(repairEffects(host, { slides: [{ nodes: [node] }] })).toMatchObject({ unsupportedEffects: 1, outerShadows: 0 });
  expect(host.querySelector('svg')!.getAttribute('style')).toBeNull();
});

test('a model of an unknown shape leaves the drawing as it is', () => {
  const host = page([[10, 10]]);
  const before = host.innerHTML;
  for (const presentation of [null, {}, { slides: 'x' }, { slides: [1, 2] }, { slides: [{ nodes: [{ source: null }] }] }]) {
    repairText(host, presentation, []);
    repairEffects(host, presentation);
  }
  expect(host.innerHTML).toBe(before);
});

test('a thousand nested groups are walked only so deep, without exhausting the stack', () => {
  const depth = 1000;
  let inner = '';
  let node: ModelNode | null = null;
  for (let level = depth - 1; level >= 0; level--) {
    // Only the outer boxes carry a place: parsing a thousand styles is slow in this DOM.
    const style = level <= MAX_GROUP_DEPTH ? ' style="left: 0px; top: 0px; width: 10px; height: 10px;"' : '';
    inner = `<div class="group"${style}>${inner}</div>`;
    node = { ...at(0, 0, 10, 10), source: { 'p:grpSpPr': {} }, nodes: node ? [node] : [] };
  }
  const layer = document.createElement('div');
  layer.innerHTML = inner;
  let visited = 0;
  matchNodes(layer, [node!], () => visited++);
  expect(visited).toBe(MAX_GROUP_DEPTH);
});

describe('click links', () => {
  const linked = (id: string, action?: string): ModelNode => {
    const node = shapeNode(10, 10);
    const run = (node.source['p:txBody'] as { 'a:p': { 'a:r': { 'a:rPr': Record<string, unknown> } } })['a:p']['a:r'];
    run['a:rPr']['a:hlinkClick'] = { attrs: { 'r:id': id, ...(action ? { action } : {}), order: 4 } };
    return node;
  };
  const links = [
    { sourcePart: 'ppt/slides/slide1.xml', relationshipId: 'rIdWeb', target: 'https://example.com/q?a=1' },
    { sourcePart: 'ppt/slides/slide1.xml', relationshipId: 'rIdMail', target: 'mailto:team@example.com' },
    { sourcePart: 'ppt/slides/slide1.xml', relationshipId: 'rIdScript', target: 'javascript:alert(1)' },
    { sourcePart: 'ppt/slides/slide2.xml', relationshipId: 'rIdOther', target: 'https://other.example' },
  ];

  test.each([
    { id: 'rIdWeb', action: undefined, href: 'https://example.com/q?a=1' },
    { id: 'rIdMail', action: undefined, href: 'mailto:team@example.com' },
    { id: 'rIdWeb', action: 'ppaction://hlinkfile', href: 'https://example.com/q?a=1' },
    { id: 'rIdScript', action: undefined, href: null },
    { id: 'rIdWeb', action: 'ppaction://hlinkshowjump?jump=nextslide', href: null },
    // A relationship of another part is not this run's.
    { id: 'rIdOther', action: undefined, href: null },
  ])('$id with action $action links to $href', ({ id, action, href }) => {
    const host = page([[10, 10]]);
    const presentation = { slides: [{ name: 'ppt/slides/slide1.xml', nodes: [linked(id, action)] }] };
    const counters = repairText(host, presentation, links);
    const run = host.querySelector('p')!.lastElementChild!;
    if (href === null) {
      expect(run.tagName).toBe('SPAN');
      expect(counters.unsupportedHyperlinks).toBe(1);
      return;
    }
    expect(run.tagName).toBe('A');
    expect([run.getAttribute('href'), run.getAttribute('target'), run.getAttribute('rel')]).toEqual([href, '_blank', 'noopener noreferrer']);
    expect([run.getAttribute('data-pptx-hyperlink'), run.getAttribute('data-pptx-hyperlink-target'), run.textContent]).toEqual([id, href, 'Hello']);
    const once = host.innerHTML;
    expect(repairText(host, presentation, links).hyperlinkRuns).toBe(0);
    expect(host.innerHTML).toBe(once);
  });
});

test('a placeholder colour with transforms starts from the drawn colour on every run', () => {
  const host = page([[10, 10]]);
  const span = host.querySelector<HTMLElement>('.text-wrapper span')!;
  span.style.color = 'rgb(200, 100, 0)';
  const node = shapeNode(10, 10);
  const rPr = (node.source['p:txBody'] as { 'a:p': { 'a:r': { 'a:rPr': Record<string, unknown> } } })['a:p']['a:r']['a:rPr'];
  rPr['a:solidFill'] = { attrs: { order: 4 }, 'a:schemeClr': { attrs: { val: 'phClr', order: 5 }, 'a:lumMod': { attrs: { val: '50000', order: 6 } } } };
  const presentation = { slides: [{ nodes: [node] }] };
  repairText(host, presentation, []);
  const once = host.innerHTML;
  expect(span.style.color).toBe('rgb(100, 50, 0)');
  repairText(host, presentation, []);
  expect(span.style.color).toBe('rgb(100, 50, 0)');
  expect(host.innerHTML).toBe(once);
});

test("a theme effect reference draws the theme's effect list, its phClr in the reference's colour", () => {
  const host = page([
    [10, 10],
    [200, 10],
  ]);
  const placeholderShadow = { 'a:outerShdw': { attrs: { blurRad: '0', dist: String(10 * EMU), dir: '0', order: 1 }, 'a:schemeClr': { attrs: { val: 'phClr', order: 2 } } } };
  const effectStyle = (effects: Record<string, unknown>, order: number) => ({ attrs: { order }, 'a:effectLst': { attrs: { order: order + 1 }, ...effects } });
  const theme = { source: { 'a:theme': { 'a:themeElements': { 'a:fmtScheme': { 'a:effectStyleLst': { 'a:effectStyle': [effectStyle({}, 1), effectStyle(placeholderShadow, 3)] } } } } } };
  const referring = (idx: string) => {
    const node = shapeNode(idx === '2' ? 10 : 200, 10);
    node.source['p:spPr'] = {};
    node.source['p:style'] = { 'a:effectRef': { attrs: { idx, order: 1 }, 'a:srgbClr': { attrs: { val: 'FF0000', order: 2 } } } };
    return node;
  };
  const presentation = { slides: [{ theme, nodes: [referring('2'), referring('0')] }] };
  expect(repairEffects(host, presentation)).toMatchObject({ outerShadows: 1 });
  const [second, none] = host.querySelectorAll('.shape-wrapper');
  expect(second!.querySelector('svg')!.style.filter).toBe('drop-shadow(10px 0px 0px rgb(255, 0, 0))');
  expect(none!.hasAttribute('data-pptx-outer-shadow')).toBe(false);
});
