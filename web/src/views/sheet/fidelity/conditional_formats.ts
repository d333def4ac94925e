import { type CellRange, parseRangeList } from './cell_address';
import { type ColourContext, colourOf, mixColours, rgba } from './colours';
import type { SheetCells } from './sheet_cells';
import { cellKey, type CellValue, type ScannedCell } from './sheet_scan';
import { lowerBound } from './sorted_search';
import { CELLS_PER_RANGE } from './table_styles';
import { childrenNamed, flag, numberOf, path, type XmlElement } from './xml_tree';

const DEFAULT_PRIORITY = 10_000;

export const ICONS = { up: '▲', down: '▼', middle: '●' };

interface Rule {
  element: XmlElement;
  ranges: CellRange[];
  priority: number;
}

interface Statistics {
  min: number;
  max: number;
  mean: number;
  numbers: number[];
  counts: Map<string, number>;
}

// A rule's outcome for one cell: the css it adds and the icon it shows, or null when it does not apply.
type Outcome = { css: string; icon?: string } | null;

// The cells the sheet holds, row by row, so that a range is walked over what exists.
export class CellIndex {
  private readonly rows: number[];
  private readonly byRow = new Map<number, ScannedCell[]>();

  constructor(cells: Map<number, ScannedCell>) {
    for (const cell of cells.values()) {
      const list = this.byRow.get(cell.row);
      if (list) list.push(cell);
      else this.byRow.set(cell.row, [cell]);
    }
    for (const list of this.byRow.values()) list.sort((a, b) => a.col - b.col);
    this.rows = [...this.byRow.keys()].sort((a, b) => a - b);
  }

  // The first `limit` existing cells of the range, row by row. The walk over rows is bounded by
  // the sheet's row limit; within a row only the range's columns are looked at.
  within(range: CellRange, limit = CELLS_PER_RANGE): ScannedCell[] {
    const found: ScannedCell[] = [];
    for (let i = lowerBound(this.rows, range.top, (row) => row); i < this.rows.length && this.rows[i]! <= range.bottom; i++) {
      const cells = this.byRow.get(this.rows[i]!)!;
      for (let j = lowerBound(cells, range.left, (cell) => cell.col); j < cells.length && cells[j]!.col <= range.right; j++) {
        if (found.length === limit) return found;
        found.push(cells[j]!);
      }
    }
    return found;
  }
}

const numeric = (value: CellValue): number | null => {
  if (typeof value === 'number') return value;
  if (value.trim() === '') return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
};

function statistics(cells: ScannedCell[]): Statistics {
  const numbers = cells.map((cell) => numeric(cell.value)).filter((value): value is number => value !== null);
  const counts = new Map<string, number>();
  for (const cell of cells) counts.set(String(cell.value), (counts.get(String(cell.value)) ?? 0) + 1);
  const min = numbers.length ? numbers.reduce((a, b) => Math.min(a, b)) : 0;
  const max = numbers.length ? numbers.reduce((a, b) => Math.max(a, b)) : 0;
  const mean = numbers.length ? numbers.reduce((a, b) => a + b, 0) / numbers.length : 0;
  return { min, max, mean, numbers, counts };
}

// Where the value lies between the range's smallest and largest number; the middle when all are equal.
const position = (value: number, stats: Statistics) => (stats.max === stats.min ? 0.5 : (value - stats.min) / (stats.max - stats.min));

const COMPARISONS: Record<string, (v: number, a: number, b: number) => boolean> = {
  lessThan: (v, a) => v < a,
  lessThanOrEqual: (v, a) => v <= a,
  greaterThan: (v, a) => v > a,
  greaterThanOrEqual: (v, a) => v >= a,
  equal: (v, a) => v === a,
  notEqual: (v, a) => v !== a,
  between: (v, a, b) => v >= Math.min(a, b) && v <= Math.max(a, b),
  notBetween: (v, a, b) => v < Math.min(a, b) || v > Math.max(a, b),
};

const TEXT_TESTS: Record<string, (value: string, text: string) => boolean> = {
  containsText: (value, text) => value.includes(text),
  notContainsText: (value, text) => !value.includes(text),
  beginsWith: (value, text) => value.startsWith(text),
  endsWith: (value, text) => value.endsWith(text),
};

// The rule as a test of one cell, given the statistics of the cells its ranges hold.
function evaluator(rule: XmlElement, stats: Statistics, dxfs: string[], colours: ColourContext): (cell: ScannedCell) => Outcome {
  const a = rule.attributes;
  const dxf = a.dxfId === undefined ? '' : (dxfs[Number(a.dxfId)] ?? '');
  const styled = (matches: boolean): Outcome => (matches ? { css: dxf } : null);
  const formulas = childrenNamed(rule, 'formula').map((formula) => Number(formula.text.trim()));
  switch (a.type) {
    case 'cellIs': {
      const compare = COMPARISONS[a.operator ?? ''];
      const [first = NaN, second = first] = formulas;
      if (!compare || !Number.isFinite(first) || !Number.isFinite(second)) return () => null;
      return (cell) => {
        const value = numeric(cell.value);
        return styled(value !== null && compare(value, first, second));
      };
    }
    case 'containsText':
    case 'notContainsText':
    case 'beginsWith':
    case 'endsWith': {
      const text = (a.text ?? '').toLowerCase();
      const test = TEXT_TESTS[a.type]!;
      return (cell) => styled(test(String(cell.value).toLowerCase(), text));
    }
    case 'duplicateValues':
      return (cell) => styled((stats.counts.get(String(cell.value)) ?? 0) > 1);
    case 'uniqueValues':
      return (cell) => styled(stats.counts.get(String(cell.value)) === 1);
    case 'aboveAverage': {
      const above = flag(a.aboveAverage, true);
      return (cell) => {
        const value = numeric(cell.value);
        return styled(value !== null && (above ? value > stats.mean : value < stats.mean));
      };
    }
    case 'top10': {
      const threshold = topThreshold(stats.numbers, numberOf(a.rank, 10), flag(a.percent, false), flag(a.bottom, false));
      const bottom = flag(a.bottom, false);
      return (cell) => {
        const value = numeric(cell.value);
        return styled(value !== null && threshold !== null && (bottom ? value <= threshold : value >= threshold));
      };
    }
    case 'colorScale':
      return colourScale(rule, stats, colours);
    case 'dataBar':
      return dataBar(rule, stats, colours);
    case 'iconSet':
      return (cell) => {
        const value = numeric(cell.value);
        if (value === null) return null;
        const at = position(value, stats);
        return { css: '', icon: at >= 0.67 ? ICONS.up : at <= 0.33 ? ICONS.down : ICONS.middle };
      };
    default:
      return () => null;
  }
}

// The value at the edge of the top (or bottom) rank, or null when there are no numbers.
function topThreshold(numbers: number[], rank: number, percent: boolean, bottom: boolean): number | null {
  if (numbers.length === 0) return null;
  const sorted = [...numbers].sort((x, y) => (bottom ? x - y : y - x));
  const count = percent ? Math.floor((numbers.length * rank) / 100) : Math.floor(rank);
  return sorted[Math.min(sorted.length, Math.max(1, count)) - 1]!;
}

function colourScale(rule: XmlElement, stats: Statistics, colours: ColourContext): (cell: ScannedCell) => Outcome {
  const stops = childrenNamed(path(rule, 'colorScale'), 'color').map((each) => colourOf(each, colours) ?? '#FFFFFF');
  const [first, second, third] = stops;
  if (!first || !second) return () => null;
  return (cell) => {
    const value = numeric(cell.value);
    if (value === null) return null;
    const at = position(value, stats);
    const colour =
      !third ? mixColours(first, second, at) : at <= 0.5 ? mixColours(first, second, at * 2) : mixColours(second, third, (at - 0.5) * 2);
    return { css: `background:${colour}` };
  };
}

function dataBar(rule: XmlElement, stats: Statistics, colours: ColourContext): (cell: ScannedCell) => Outcome {
  const colour = colourOf(childrenNamed(path(rule, 'dataBar'), 'color')[0], colours) ?? colours.theme[4] ?? '#4472C4';
  const low = Math.min(0, stats.min);
  return (cell) => {
    const value = numeric(cell.value);
    if (value === null) return null;
    const length = stats.max === low || stats.max === stats.min ? 1 : (value - low) / (stats.max - low);
    const percent = Math.round(Math.min(1, Math.max(0, length)) * 10_000) / 100;
    const bar = rgba(colour, 0.4);
    return { css: `background-image:linear-gradient(90deg,${bar} 0%,${bar} ${percent}%,transparent ${percent}%)` };
  };
}

// The cells of all the ranges, each once.
function cellsOfRanges(ranges: CellRange[], index: CellIndex): ScannedCell[] {
  if (ranges.length === 1) return index.within(ranges[0]!);
  const seen = new Set<number>();
  return ranges.flatMap((range) => index.within(range)).filter((cell) => {
    const key = cellKey(cell.row, cell.col);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

// Every rule of the sheet in priority order; a cell matched by a stopping rule is left alone by later ones.
export function applyConditionalFormats(blocks: XmlElement[], index: CellIndex, dxfs: string[], colours: ColourContext, cells: SheetCells): void {
  const rules: Rule[] = blocks.flatMap((block) => {
    const ranges = parseRangeList(block.attributes.sqref);
    return childrenNamed(block, 'cfRule').map((element) => ({ element, ranges, priority: numberOf(element.attributes.priority, DEFAULT_PRIORITY) }));
  });
  rules.sort((a, b) => a.priority - b.priority);
  const stopped = new Set<number>();
  for (const rule of rules) {
    const targets = cellsOfRanges(rule.ranges, index);
    const test = evaluator(rule.element, statistics(targets), dxfs, colours);
    const stops = flag(rule.element.attributes.stopIfTrue, false);
    for (const cell of targets) {
      const key = cellKey(cell.row, cell.col);
      if (stopped.has(key)) continue;
      const outcome = test(cell);
      if (!outcome) continue;
      cells.addCss(cell.row, cell.col, 'conditionalCss', outcome.css);
      cells.addCss(cell.row, cell.col, 'contentCss', outcome.css);
      if (outcome.icon) {
        const model = cells.at(cell.row, cell.col);
        if (model) model.icon = outcome.icon;
        cells.addClass(cell.row, cell.col, 'has-cf-icon');
      }
      if (stops) stopped.add(key);
    }
  }
}
