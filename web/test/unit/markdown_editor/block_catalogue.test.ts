// The insert catalogue's search and the insert menus' placement.
import { describe, expect, it } from 'vitest';
import { blockCommands, commonCommands, isAvailable, searchBlockCommands } from '../../../src/markdown/editor/block_catalogue.ts';
import { placeMenu, placeMenuLeft } from '../../../src/markdown/editor/menu_placement.ts';

const ids = (query: string, language: 'zh' | 'en' = 'en') => searchBlockCommands(query, language).map((command) => command.id);

describe('searching the block catalogue', () => {
  it.each([
    // id prefix (rank 1) before entries that merely contain an "h" somewhere
    { query: 'h', language: 'en', first: ['h1', 'h2', 'h3', 'h4', 'h5', 'h6'], contains: [] },
    { query: '/bt', language: 'en', first: [], contains: ['h1', 'h2', 'h3', 'h4', 'h5', 'h6'] },
    { query: '表', language: 'zh', first: ['table'], contains: [] },
    { query: 'sjbt', language: 'en', first: ['h3', 'h4'], contains: [] },
    { query: '  //Code ', language: 'en', first: ['code'], contains: [] },
    { query: 'quote', language: 'zh', first: ['quote'], contains: [] },
    // the interface label ranks before the other language's label
    { query: 'te', language: 'en', first: ['text'], contains: [] },
  ] as const)('$query ($language)', ({ query, language, first, contains }) => {
    const found = ids(query, language);
    expect(found.slice(0, first.length)).toEqual(first);
    expect(found).toEqual(expect.arrayContaining([...contains]));
  });

  it('a query that meets nothing finds nothing', () => {
    expect(ids('zzzz')).toEqual([]);
  });

  it('an exact id ranks before id prefixes, and ties keep catalogue order', () => {
    expect(ids('code')[0]).toBe('code');
    expect(ids('callout')).toEqual(['callout-note', 'callout-tip', 'callout-important', 'callout-warning', 'callout-caution']);
  });

  it('an empty query lists the whole catalogue in order', () => {
    expect(ids('')).toEqual(blockCommands.map((command) => command.id));
    expect(ids(' / ')).toHaveLength(26);
  });

  it('the common section follows the ranks, and capabilities gate their entries', () => {
    expect(commonCommands().map((command) => command.id)).toEqual(['h1', 'h2', 'h3', 'ordered-list', 'bullet-list', 'task-list', 'code', 'quote', 'callout-note', 'divider']);
    const table = blockCommands.find((command) => command.id === 'table')!;
    expect(isAvailable(table, new Set())).toBe(false);
    expect(isAvailable(table, new Set(['table']))).toBe(true);
  });
});

describe('placing an insert menu', () => {
  const viewport = { top: 0, bottom: 600 };
  it.each([
    { name: 'room below', anchor: { top: 100, bottom: 120 }, placement: 'below', top: 128, group: 352 },
    { name: 'no room below, room above', anchor: { top: 500, bottom: 520 }, placement: 'above', top: 62, group: 352 },
    // neither side holds it: the roomier side, the group area shrunk to what is left
    { name: 'short window, anchor low', anchor: { top: 350, bottom: 370 }, placement: 'above', top: 0, group: 264 },
    { name: 'tie goes below', anchor: { top: 290, bottom: 310 }, placement: 'below', top: 318, group: 204 },
  ])('$name', ({ anchor, placement, top, group }) => {
    const result = placeMenu({ anchor, viewport, preferredHeight: 430, chromeHeight: 78, largestGroupHeight: 352 });
    expect(result).toEqual({ placement, top, groupMaxHeight: group });
  });

  it('never shrinks the group area below 32 pixels', () => {
    const result = placeMenu({ anchor: { top: 40, bottom: 60 }, viewport: { top: 0, bottom: 100 }, preferredHeight: 430, chromeHeight: 78, largestGroupHeight: 352 });
    expect(result.groupMaxHeight).toBe(32);
    expect(result.top).toBe(0);
  });

  it.each([
    { anchorLeft: 2, left: 8 },
    { anchorLeft: 100, left: 100 },
    { anchorLeft: 900, left: 572 },
  ])('clamps the left edge ($anchorLeft)', ({ anchorLeft, left }) => {
    expect(placeMenuLeft(0, 1000, anchorLeft, 420)).toBe(left);
  });
});
