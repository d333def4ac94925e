// Edits of a layout model: column count, width presets, rotation and moving blocks. Each
// returns a new valid model, or null when the edit is refused or changes nothing.
import { buildLayout, distributeBlocks, EMPTY_LAYOUT_BLOCK, isValidLayoutModel, layoutBlocks, presetWidths, serializeLayout, type LayoutBlock, type LayoutModel, type WidthPreset } from './layout_columns.ts';
import { sameWidths } from './width_rules.ts';

export interface LayoutBlockRef {
  columnIndex: number;
  blockIndex: number;
}

export const layoutBlockKey = (ref: LayoutBlockRef): string => `${ref.columnIndex}:${ref.blockIndex}`;

export function parseLayoutBlockKey(key: string): LayoutBlockRef | null {
  const match = /^(0|[1-9]\d*):(0|[1-9]\d*)$/.exec(key);
  return match ? { columnIndex: Number(match[1]), blockIndex: Number(match[2]) } : null;
}

export function setLayoutColumnCount(model: LayoutModel, count: 2 | 3): LayoutModel | null {
  if (model.columns.length === count) return null;
  return buildLayout(distributeBlocks(layoutBlocks(model), count));
}

export function setLayoutWidthPreset(model: LayoutModel, preset: WidthPreset): LayoutModel | null {
  const count = model.columns.length as 2 | 3;
  const widths = presetWidths(preset, count);
  if (sameWidths(widths, model.widths)) return null;
  return buildLayout(model.columns.map((column) => column.blocks), widths);
}

// "previous" brings the last column to the front; "next" sends the first to the end.
export function rotateLayout(model: LayoutModel, direction: 'previous' | 'next'): LayoutModel | null {
  const order = model.columns.map((_, index) => index);
  if (direction === 'previous') order.unshift(order.pop()!);
  else order.push(order.shift()!);
  return buildLayout(order.map((index) => model.columns[index]!.blocks), order.map((index) => model.widths[index]!));
}

export interface LayoutMove {
  model: LayoutModel;
  moved: LayoutBlockRef[];
}

const isEmptyBlock = (block: LayoutBlock) => block.kind === EMPTY_LAYOUT_BLOCK.kind && block.html === EMPTY_LAYOUT_BLOCK.html;

export function moveLayoutBlocks(model: LayoutModel, sources: readonly LayoutBlockRef[], destination: LayoutBlockRef): LayoutMove | null {
  if (!isValidLayoutModel(model) || sources.length === 0) return null;
  const keys = new Set(sources.map(layoutBlockKey));
  const exists = (ref: LayoutBlockRef) => model.columns[ref.columnIndex]?.blocks[ref.blockIndex] !== undefined;
  if (keys.size !== sources.length || !sources.every(exists)) return null;
  const target = model.columns[destination.columnIndex];
  if (!target || !Number.isInteger(destination.blockIndex) || destination.blockIndex < 0 || destination.blockIndex > target.blocks.length) return null;

  const ordered = [...sources].sort((a, b) => a.columnIndex - b.columnIndex || a.blockIndex - b.blockIndex);
  const moving = ordered.map((ref) => model.columns[ref.columnIndex]!.blocks[ref.blockIndex]!);
  const columns = model.columns.map((column, columnIndex) => column.blocks.filter((_, blockIndex) => !keys.has(layoutBlockKey({ columnIndex, blockIndex }))));
  const fromTarget = ordered.filter((ref) => ref.columnIndex === destination.columnIndex);
  let index = destination.blockIndex - fromTarget.filter((ref) => ref.blockIndex < destination.blockIndex).length;
  const landing = columns[destination.columnIndex]!;
  if (fromTarget.length === 0 && landing.length === 1 && isEmptyBlock(landing[0]!)) {
    landing.length = 0;
    index = 0;
  }
  landing.splice(index, 0, ...moving);
  const result = buildLayout(columns, model.widths);
  if (!result || serializeLayout(result) === serializeLayout(model)) return null;
  return { model: result, moved: moving.map((_, offset) => ({ columnIndex: destination.columnIndex, blockIndex: index + offset })) };
}
