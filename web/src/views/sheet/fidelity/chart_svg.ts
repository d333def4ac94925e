import type { ChartModel, ChartSeries } from './fidelity_model';

// A chart as the elements of a 600 × 340 SVG: kept apart from React so its geometry is one list.

export const CHART_SIZE = { width: 600, height: 340 };
export const SERIES_COLOURS = ['#4472C4', '#ED7D31', '#A5A5A5', '#FFC000', '#5B9BD5', '#70AD47'];
const PLOT = { x: 54, y: 44, width: 500, height: 250 };
const PIE = { cx: 230, cy: 180, r: 110 };
const GRID_FRACTIONS = [0, 0.25, 0.5, 0.75, 1];
const GROUP_SHARE = 0.72;
const LEGEND = { entries: 6, nameLength: 10, y: 322, x: 54, step: 90 };
const GRID_COLOUR = '#E5E7EB';
const AXIS_COLOUR = '#9CA3AF';

export interface SvgShape {
  tag: 'rect' | 'line' | 'path' | 'circle' | 'text' | 'polyline';
  attributes: Record<string, string | number>;
  text?: string;
}

const round = (value: number) => Math.round(value * 100) / 100;

export const seriesColour = (series: ChartSeries, index: number) => series.color ?? SERIES_COLOURS[index % SERIES_COLOURS.length]!;

export function chartShapes(chart: ChartModel): SvgShape[] {
  const title: SvgShape = {
    tag: 'text',
    attributes: { x: CHART_SIZE.width / 2, y: 26, 'text-anchor': 'middle', 'font-size': 16, 'font-weight': 'bold', fill: '#111827' },
    text: chart.title,
  };
  const body = chart.type === 'pie' ? pieShapes(chart.series[0]) : plotShapes(chart);
  return [title, ...body, ...legendShapes(chart.series)];
}

// Slices of the first series from the top, clockwise; negative values count as nothing.
function pieShapes(series: ChartSeries | undefined): SvgShape[] {
  const values = (series?.values ?? []).map((value) => Math.max(0, value));
  const total = values.reduce((sum, value) => sum + value, 0);
  if (total <= 0) return [];
  const point = (angle: number) => [round(PIE.cx + PIE.r * Math.sin(angle)), round(PIE.cy - PIE.r * Math.cos(angle))];
  const shapes: SvgShape[] = [];
  let start = 0;
  values.forEach((value, i) => {
    if (value <= 0) return;
    const fill = SERIES_COLOURS[i % SERIES_COLOURS.length]!;
    if (value === total) {
      shapes.push({ tag: 'circle', attributes: { cx: PIE.cx, cy: PIE.cy, r: PIE.r, fill } });
      return;
    }
    const end = start + (value / total) * Math.PI * 2;
    const [x1, y1] = point(start);
    const [x2, y2] = point(end);
    const large = end - start > Math.PI ? 1 : 0;
    shapes.push({ tag: 'path', attributes: { d: `M${PIE.cx},${PIE.cy} L${x1},${y1} A${PIE.r},${PIE.r} 0 ${large} 1 ${x2},${y2} Z`, fill, stroke: '#FFFFFF' } });
    start = end;
  });
  return shapes;
}

interface Scale {
  low: number;
  high: number;
  // The value's distance along the value axis, 0 at low and 1 at high.
  at(value: number): number;
}

function valueScale(series: ChartSeries[]): Scale {
  const all = series.flatMap((each) => each.values);
  const low = Math.min(0, ...all);
  let high = Math.max(0, ...all);
  if (high === low) high = low + 1;
  return { low, high, at: (value) => (value - low) / (high - low) };
}

function plotShapes(chart: ChartModel): SvgShape[] {
  const { series } = chart;
  const scale = valueScale(series);
  const horizontal = chart.type === 'bar';
  const count = Math.max(1, ...series.map((each) => each.values.length));
  // A point along the value axis, in SVG coordinates.
  const valuePosition = (value: number) => (horizontal ? PLOT.x + PLOT.width * scale.at(value) : PLOT.y + PLOT.height * (1 - scale.at(value)));
  const shapes: SvgShape[] = GRID_FRACTIONS.map((fraction) => axisLine(horizontal, horizontal ? PLOT.x + PLOT.width * fraction : PLOT.y + PLOT.height * (1 - fraction), GRID_COLOUR));
  shapes.push(axisLine(horizontal, valuePosition(0), AXIS_COLOUR));
  if (chart.type === 'column' || chart.type === 'bar') shapes.push(...barShapes(series, count, horizontal, valuePosition));
  else shapes.push(...lineShapes(chart, count, valuePosition));
  return shapes;
}

// A line across the plot at `at`: horizontal for a vertical value axis, vertical for bars.
function axisLine(vertical: boolean, at: number, stroke: string): SvgShape {
  const position = round(at);
  return vertical
    ? { tag: 'line', attributes: { x1: position, y1: PLOT.y, x2: position, y2: PLOT.y + PLOT.height, stroke, 'stroke-width': 1 } }
    : { tag: 'line', attributes: { x1: PLOT.x, y1: position, x2: PLOT.x + PLOT.width, y2: position, stroke, 'stroke-width': 1 } };
}

// Per category a group taking 72 % of its band, shared by the series.
function barShapes(series: ChartSeries[], count: number, horizontal: boolean, valuePosition: (value: number) => number): SvgShape[] {
  const band = (horizontal ? PLOT.height : PLOT.width) / count;
  const thickness = (band * GROUP_SHARE) / Math.max(1, series.length);
  const zero = valuePosition(0);
  return series.flatMap((each, s) =>
    each.values.map((value, i): SvgShape => {
      const across = (horizontal ? PLOT.y : PLOT.x) + band * i + (band * (1 - GROUP_SHARE)) / 2 + thickness * s;
      const along = valuePosition(value);
      const [from, length] = [Math.min(zero, along), Math.abs(along - zero)];
      const box = horizontal ? { x: from, y: across, width: length, height: thickness } : { x: across, y: from, width: thickness, height: length };
      return { tag: 'rect', attributes: { x: round(box.x), y: round(box.y), width: round(box.width), height: round(box.height), fill: seriesColour(each, s) } };
    }),
  );
}

// Scatter points sit at their numeric x when every category is a number, else like the others at their band's middle.
function xPositions(chart: ChartModel, count: number): (series: ChartSeries, i: number) => number {
  const band = PLOT.width / count;
  const byIndex = (_series: ChartSeries, i: number) => PLOT.x + band * (i + 0.5);
  if (chart.type !== 'scatter') return byIndex;
  const xs = chart.series.flatMap((each) => each.categories.map(Number));
  if (xs.length === 0 || xs.some((x) => !Number.isFinite(x))) return byIndex;
  const low = Math.min(...xs);
  const span = Math.max(...xs) - low || 1;
  return (series, i) => {
    const x = Number(series.categories[i]);
    return Number.isFinite(x) ? PLOT.x + (PLOT.width * (x - low)) / span : byIndex(series, i);
  };
}

function lineShapes(chart: ChartModel, count: number, valuePosition: (value: number) => number): SvgShape[] {
  const xOf = xPositions(chart, count);
  const zero = round(valuePosition(0));
  return chart.series.flatMap((each, s) => {
    const colour = seriesColour(each, s);
    const points = each.values.map((value, i) => [round(xOf(each, i)), round(valuePosition(value))] as const);
    if (points.length === 0) return [];
    const shapes: SvgShape[] = [];
    if (chart.type === 'area') {
      const outline = points.map(([x, y]) => `L${x},${y}`).join(' ');
      shapes.push({ tag: 'path', attributes: { d: `M${points[0]![0]},${zero} ${outline} L${points[points.length - 1]![0]},${zero} Z`, fill: colour, 'fill-opacity': 0.2 } });
    }
    shapes.push({ tag: 'polyline', attributes: { points: points.map(([x, y]) => `${x},${y}`).join(' '), fill: 'none', stroke: colour, 'stroke-width': 3 } });
    shapes.push(...points.map(([x, y]): SvgShape => ({ tag: 'circle', attributes: { cx: x, cy: y, r: 3.5, fill: colour } })));
    return shapes;
  });
}

function legendShapes(series: ChartSeries[]): SvgShape[] {
  return series.slice(0, LEGEND.entries).flatMap((each, s): SvgShape[] => {
    const x = LEGEND.x + LEGEND.step * s;
    return [
      { tag: 'rect', attributes: { x, y: LEGEND.y - 9, width: 10, height: 10, fill: seriesColour(each, s) } },
      { tag: 'text', attributes: { x: x + 14, y: LEGEND.y, 'font-size': 12, fill: '#374151' }, text: each.name.slice(0, LEGEND.nameLength) },
    ];
  });
}
