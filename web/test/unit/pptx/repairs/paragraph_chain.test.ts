import { describe, expect, test } from 'vitest';
import type { ModelElement } from '../../../../src/views/pptx/repairs/model_xml';
import { chainAttr, defaultRunProperties, paragraphChain, paragraphLevel, type ChainInput } from '../../../../src/views/pptx/repairs/paragraph_chain';
import type { ModelNode, ModelSlide } from '../../../../src/views/pptx/repairs/presentation_model';

// A pPr-like element with attributes and a defRPr.
const pPr = (attrs: Record<string, string>, defRPr?: Record<string, string>): ModelElement => ({ attrs, ...(defRPr ? { 'a:defRPr': { attrs: defRPr } } : {}) });
const levelled = (key: string, element: ModelElement) => ({ [key]: element });
const placeholder = (type: string, idx: string | undefined, lstStyle: ModelElement): ModelNode => ({ type, idx, source: { 'p:txBody': { 'a:lstStyle': lstStyle } } });

const KEY = 'a:lvl2pPr';
const master = {
  nodes: [placeholder('body', '1', levelled(KEY, pPr({ algn: 'm', marL: '2', indent: '2', rtl: '2' }, { sz: '2000', b: '1' })))],
  source: { 'p:sldMaster': { 'p:txStyles': { 'p:bodyStyle': levelled(KEY, pPr({ algn: 's', marL: '1', indent: '1', rtl: '1', fontAlgn: '1' }, { sz: '1000', i: '1', lang: 'en-US' })) } } },
};
const layout = { nodes: [placeholder('body', '1', levelled(KEY, pPr({ algn: 'l', indent: '3', rtl: '3' }, { sz: '3000' })))] };
const slide: ModelSlide = { nodes: [], slideMaster: master, slideLayout: layout };
const node: ModelNode = { type: 'body', idx: '1', source: { 'p:txBody': { 'a:lstStyle': levelled(KEY, pPr({ rtl: '4' }, { b: '0', kern: '1200' })) } } };
const own = pPr({ lvl: '1', algn: 'r' }, { sz: '5000' });

const input = (changes: Partial<ChainInput> = {}): ChainInput => ({ slide, layer: 'slide', node, defaultTextStyle: undefined, pPr: own, ...changes });

describe('each entry overrides the one before', () => {
  test.each([
    ['fontAlgn', '1'], // only the master text style has it
    ['marL', '2'], // the master's placeholder over the master style
    ['indent', '3'], // the layout's placeholder over the master's
    ['rtl', '4'], // the shape's list style over the layout's
    ['algn', 'r'], // the paragraph's own pPr over everything
  ])('%s comes from entry %s', (name, value) => expect(chainAttr(paragraphChain(input()), name)).toBe(value));
});

test('a layout shape skips the layout entry and a master shape both placeholder entries', () => {
  expect(chainAttr(paragraphChain(input({ layer: 'layout', pPr: pPr({ lvl: '1' }) })), 'indent')).toBe('2');
  expect(chainAttr(paragraphChain(input({ layer: 'master', pPr: pPr({ lvl: '1' }) })), 'marL')).toBe('1');
});

test('a text box starts from the default text style, at its level or else defPPr', () => {
  const defaults = { 'a:defPPr': pPr({ algn: 'ctr' }), [KEY]: pPr({ algn: 'just' }) };
  const textBox = { ...node, isTextBox: true };
  // The placeholders still follow the default style: the layout's wins.
  expect(chainAttr(paragraphChain(input({ node: textBox, defaultTextStyle: defaults, pPr: pPr({ lvl: '1' }) })), 'algn')).toBe('l');
  expect(chainAttr(paragraphChain(input({ node: textBox, defaultTextStyle: defaults, pPr: pPr({ lvl: '1' }) })), 'fontAlgn')).toBeUndefined();
  const noPlaceholder: ModelNode = { isTextBox: true, source: {} };
  expect(chainAttr(paragraphChain(input({ node: noPlaceholder, defaultTextStyle: defaults, pPr: pPr({ lvl: '1' }) })), 'algn')).toBe('just');
  expect(chainAttr(paragraphChain(input({ node: noPlaceholder, defaultTextStyle: defaults, pPr: pPr({ lvl: '5' }) })), 'algn')).toBe('ctr');
});

test('defRPr is merged key by key along the chain', () => {
  expect(defaultRunProperties(paragraphChain(input())).attrs).toEqual({ sz: '5000', i: '1', lang: 'en-US', b: '0', kern: '1200' });
});

test.each([
  [{ lvl: '3' }, { level: 1 }, 3],
  [{}, { level: '2' }, 2],
  [{}, {}, 0],
  [{ lvl: '12' }, {}, 8],
  [{ lvl: '-1' }, {}, 0],
])('the level of pPr %o with model props %o is %i', (attrs, props, level) => {
  expect(paragraphLevel({ attrs }, { rows: [], props, inheritRProps: {} })).toBe(level);
});
