import { parseRange, rangePositions } from './cell_address';
import { hexColour } from './colours';
import type { ChartModel, ChartSeries, ChartType } from './fidelity_model';
import type { CellValue } from './sheet_scan';
import { child, childrenNamed, descendants, path, type XmlElement } from './xml_tree';

export const CHART_LIMITS = { series: 12, points: 200 };

const PLOTS: [string, (plot: XmlElement) => ChartType][] = [
  ['barChart', (plot) => (child(plot, 'barDir')?.attributes.val === 'bar' ? 'bar' : 'column')],
  ['lineChart', () => 'line'],
  ['areaChart', () => 'area'],
  ['pieChart', () => 'pie'],
  ['doughnutChart', () => 'pie'],
  ['scatterChart', () => 'scatter'],
];

// Reads a cell of the sheet the chart is on.
export type SheetValue = (row: number, col: number) => CellValue | undefined;

interface SeriesSource {
  sheetName: string;
  cellValue: SheetValue;
}

const textOf = (element: XmlElement | undefined) => descendants(element, 't').map((each) => each.text).join('');

// Points of a cache or literal, in index order, at most the chart's limit.
function cachedPoints(cache: XmlElement | undefined): string[] {
  const points: string[] = [];
  for (const point of childrenNamed(cache, 'pt')) {
    const index = Number(point.attributes.idx);
    if (Number.isInteger(index) && index >= 0 && index < CHART_LIMITS.points) points[index] = child(point, 'v')?.text ?? '';
  }
  return Array.from(points, (value) => value ?? '');
}

// 'Sheet 1'!$A$1:$B$9 read from this sheet's values; a reference to another sheet reads nothing.
function referencedPoints(formula: string | undefined, source: SeriesSource): string[] {
  const match = /^(?:'((?:[^']|'')+)'|([^!]+))!(.+)$/.exec((formula ?? '').trim());
  if (!match) return [];
  const sheet = match[1] !== undefined ? match[1].replace(/''/g, "'") : match[2];
  const range = parseRange(match[3]!);
  if (sheet !== source.sheetName || !range) return [];
  return Array.from(rangePositions(range, CHART_LIMITS.points), ({ row, col }) => String(source.cellValue(row, col) ?? ''));
}

// A data reference (cat, val, xVal, yVal, tx): its cache or literal, else the cells it names.
function dataPoints(data: XmlElement | undefined, source: SeriesSource): string[] {
  if (!data) return [];
  for (const kind of ['strRef', 'numRef', 'multiLvlStrRef']) {
    const reference = child(data, kind);
    if (!reference) continue;
    const cached = cachedPoints(child(reference, kind.replace('Ref', 'Cache')) ?? child(reference, 'strCache'));
    return cached.length > 0 ? cached : referencedPoints(child(reference, 'f')?.text, source);
  }
  const literal = child(data, 'strLit') ?? child(data, 'numLit');
  return literal ? cachedPoints(literal) : [];
}

function seriesName(series: XmlElement, n: number, source: SeriesSource): string {
  const tx = child(series, 'tx');
  const direct = child(tx, 'v')?.text;
  if (direct) return direct;
  const named = dataPoints(tx, source)[0];
  return named || `Series ${n}`;
}

function readSeries(series: XmlElement, n: number, source: SeriesSource): ChartSeries {
  const categories = dataPoints(child(series, 'cat') ?? child(series, 'xVal'), source);
  const values = dataPoints(child(series, 'val') ?? child(series, 'yVal'), source).map((value) => {
    const number = Number(value);
    return value.trim() !== '' && Number.isFinite(number) ? number : 0;
  });
  const colour = hexColour(path(series, 'spPr', 'solidFill', 'srgbClr')?.attributes.val);
  return { name: seriesName(series, n, source), categories, values, ...(colour ? { color: colour } : {}) };
}

export function readChart(root: XmlElement, sheetName: string, cellValue: SheetValue): ChartModel {
  const chart = child(root, 'chart');
  const plotArea = child(chart, 'plotArea');
  const source = { sheetName, cellValue };
  const plot = plotArea?.children.find((each) => PLOTS.some(([name]) => name === each.name));
  const type = plot ? PLOTS.find(([name]) => name === plot.name)![1](plot) : 'other';
  const title = child(chart, 'title');
  const titleText = textOf(path(title, 'tx', 'rich')) || dataPoints(child(title, 'tx'), source)[0] || 'Chart';
  const series = childrenNamed(plot, 'ser')
    .slice(0, CHART_LIMITS.series)
    .map((each, i) => readSeries(each, i + 1, source));
  return { type, title: titleText, series };
}
