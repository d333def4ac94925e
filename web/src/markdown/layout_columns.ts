// Layout columns: two or three stacks of blocks side by side, kept as one HTML island.
import { parseAdvancedTable, serializeAdvancedTable, TABLE_TAG_RULES } from './advanced_table.ts';
import { elementChildren, parseHtmlFragment } from './html_fragment.ts';
import { findIslands, scanIslandTags, stripIslands, type FindResult, type IslandTagRules, type StripResult } from './island_source.ts';
import { singleElement, validateRichBlock, type RichBlock } from './rich_block.ts';
import { areValidWidths, equalWidths, readPositiveInteger, sameWidths } from './width_rules.ts';

export type LayoutBlock = RichBlock;

export interface LayoutColumn {
  readonly index: number;
  readonly blocks: readonly LayoutBlock[];
}

export interface LayoutModel {
  readonly version: 1;
  readonly widths: readonly number[];
  readonly columns: readonly LayoutColumn[];
}

export type LayoutParse = { ok: true; model: LayoutModel } | { ok: false; error: string; source: string };

export const MAX_LAYOUT_BLOCKS = 1000;
export const EMPTY_LAYOUT_BLOCK: LayoutBlock = Object.freeze({ kind: 'paragraph', html: '<p></p>' });
export type WidthPreset = 'equal' | 'left-wide' | 'right-wide';

const LAYOUT_TAG_RULES: IslandTagRules = {
  root: 'div',
  allowed: new Set([...TABLE_TAG_RULES.allowed, 'section', 'hr']),
  voids: new Set([...TABLE_TAG_RULES.voids, 'hr']),
};

export function presetWidths(preset: WidthPreset, columns: 2 | 3): number[] {
  if (preset === 'left-wide') return columns === 2 ? [6000, 4000] : [5000, 2500, 2500];
  if (preset === 'right-wide') return columns === 2 ? [4000, 6000] : [2500, 2500, 5000];
  return equalWidths(columns);
}

function layoutBlockFromElement(element: Element): LayoutBlock | null {
  if (element.localName === 'hr') return element.attributes.length === 0 ? { kind: 'divider', html: '<hr>' } : null;
  if (element.localName === 'table') {
    const table = parseAdvancedTable(element.outerHTML);
    return table.ok ? { kind: 'advanced-table', html: serializeAdvancedTable(table.model) } : null;
  }
  const result = validateRichBlock(element, 1);
  return result.ok ? result.block : null;
}

export function parseLayoutBlock(html: string): LayoutBlock | null {
  try {
    const trimmed = html.trim();
    if (/^<table\b/i.test(trimmed)) {
      const table = parseAdvancedTable(trimmed);
      return table.ok ? { kind: 'advanced-table', html: serializeAdvancedTable(table.model) } : null;
    }
    const element = singleElement(html);
    return element ? layoutBlockFromElement(element) : null;
  } catch {
    return null;
  }
}

const hasExactKeys = (value: object, keys: string): boolean => Object.keys(value).sort().join(' ') === keys;

function isValidLayoutBlock(block: unknown): boolean {
  if (typeof block !== 'object' || block === null || !hasExactKeys(block, 'html kind')) return false;
  const { kind, html } = block as LayoutBlock;
  if (typeof html !== 'string') return false;
  const parsed = parseLayoutBlock(html);
  return parsed !== null && parsed.kind === kind && parsed.html === html;
}

export function isValidLayoutModel(value: unknown): value is LayoutModel {
  if (typeof value !== 'object' || value === null || !hasExactKeys(value, 'columns version widths')) return false;
  const model = value as LayoutModel;
  if (model.version !== 1 || !Array.isArray(model.columns) || model.columns.length < 2 || model.columns.length > 3) return false;
  if (!areValidWidths(model.widths, model.columns.length, model.columns.length)) return false;
  let total = 0;
  for (const [position, column] of model.columns.entries()) {
    if (typeof column !== 'object' || column === null || !hasExactKeys(column, 'blocks index')) return false;
    if (column.index !== position || !Array.isArray(column.blocks) || column.blocks.length === 0) return false;
    total += column.blocks.length;
    if (total > MAX_LAYOUT_BLOCKS) return false;
  }
  return model.columns.every((column) => column.blocks.every(isValidLayoutBlock));
}

function freezeModel(widths: readonly number[], columns: readonly (readonly LayoutBlock[])[]): LayoutModel {
  return Object.freeze({
    version: 1 as const,
    widths: Object.freeze([...widths]),
    columns: Object.freeze(columns.map((blocks, index) => Object.freeze({ index, blocks: Object.freeze(blocks.map((block) => Object.freeze({ kind: block.kind, html: block.html }))) }))),
  });
}

export function buildLayout(columns: readonly (readonly LayoutBlock[])[], widths?: readonly number[]): LayoutModel | null {
  const filled = columns.map((blocks) => (blocks.length > 0 ? blocks : [EMPTY_LAYOUT_BLOCK]));
  const model = freezeModel(widths ?? equalWidths(columns.length), filled);
  return isValidLayoutModel(model) ? model : null;
}

export function layoutBlocks(model: LayoutModel): LayoutBlock[] {
  return model.columns.flatMap((column) => column.blocks);
}

export function serializeLayout(model: LayoutModel): string {
  if (!isValidLayoutModel(model)) throw new Error('Cannot serialize invalid persistent layout model');
  const indent = (html: string) => html.split('\n').map((line) => `    ${line}`).join('\n');
  return [
    `<div data-tiru-layout="1" data-tiru-columns="${model.columns.length}" data-tiru-widths="${model.widths.join(',')}">`,
    ...model.columns.flatMap((column) => [`  <section data-tiru-column="${column.index}">`, ...column.blocks.map((block) => indent(block.html)), '  </section>']),
    '</div>',
  ].join('\n');
}

class LayoutError extends Error {}

function require(condition: boolean, message: string): asserts condition {
  if (!condition) throw new LayoutError(message);
}

function readLayout(source: string): LayoutModel {
  require(scanIslandTags(source, LAYOUT_TAG_RULES), 'malformed persistent layout source');
  const children = elementChildren(parseHtmlFragment(source.trim()));
  const container = children?.length === 1 ? children[0]! : null;
  const names = container ? Array.from(container.attributes, (attribute) => attribute.name).sort().join(' ') : '';
  require(
    container !== null && container.localName === 'div' && names === 'data-tiru-columns data-tiru-layout data-tiru-widths' && container.getAttribute('data-tiru-layout') === '1',
    'invalid persistent layout container',
  );
  const count = readPositiveInteger(container.getAttribute('data-tiru-columns'));
  require(count === 2 || count === 3, 'invalid persistent layout column count');
  const widths = container.getAttribute('data-tiru-widths')!.split(',').map((width) => readPositiveInteger(width) || 0);
  const sections = elementChildren(container);
  require(sections !== null && sections.length === count && areValidWidths(widths, count, count), 'invalid persistent layout geometry');
  const columns = sections.map((section, index) => {
    require(section.localName === 'section' && section.attributes.length === 1 && section.getAttribute('data-tiru-column') === String(index), 'invalid persistent layout column');
    const elements = elementChildren(section);
    require(elements !== null && elements.length > 0, 'empty persistent layout column');
    return elements.map((element) => {
      const block = layoutBlockFromElement(element);
      require(block !== null, 'unsupported persistent layout block');
      return block;
    });
  });
  const model = buildLayout(columns, widths);
  require(model !== null, 'invalid persistent layout model');
  return model;
}

export function parseLayout(source: string): LayoutParse {
  try {
    return { ok: true, model: readLayout(source) };
  } catch (error) {
    return { ok: false, error: error instanceof LayoutError ? error.message : 'persistent layout parse failed', source };
  }
}

export function findLayouts(markdown: string): FindResult {
  return findIslands(markdown, 'div', 'data-tiru-layout');
}

export function stripLayouts(markdown: string): StripResult {
  return stripIslands(markdown, findLayouts(markdown), (source) => parseLayout(source).ok);
}

// Fills n columns in reading order, earlier columns taking the larger share.
export function distributeBlocks(blocks: readonly LayoutBlock[], columns: number): LayoutBlock[][] {
  const remaining = blocks.length > 0 ? [...blocks] : [EMPTY_LAYOUT_BLOCK];
  const result: LayoutBlock[][] = [];
  for (let left = columns; left > 0; left -= 1) {
    const taken = remaining.splice(0, Math.ceil(remaining.length / left));
    result.push(taken.length > 0 ? taken : [EMPTY_LAYOUT_BLOCK]);
  }
  return result;
}

export function unwrapLosses(model: LayoutModel): string[] {
  return sameWidths(model.widths, equalWidths(model.columns.length)) ? ['column-structure'] : ['column-structure', 'column-widths'];
}
