// One page's content operators for the operations assigned to it, cut into streams.

import { DisplayList, OP_FILL, OP_GLYPH, OP_POINT, OP_STROKE } from './display_list.ts';
import { glyphCode, hexByte } from './pdf_file_writer.ts';
import { fineNumber, pageNumber } from './pdf_numbers.ts';
import type { PageLayout, Rect } from './sheet_frames.ts';

const STREAM_CHARACTERS = 4_000_000;
const POINT_SIZE = 1.2;

function colourOf(rgb: number, mono: boolean): string {
  if (mono) return '0 0 0';
  return [(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255].map((c) => fineNumber(c / 255)).join(' ');
}

class StreamCutter {
  readonly streams: string[] = [];
  private lines: string[] = [];
  private size = 0;

  add(line: string): void {
    this.lines.push(line);
    this.size += line.length + 1;
    if (this.size >= STREAM_CHARACTERS) this.cut();
  }

  cut(): void {
    if (this.lines.length) this.streams.push(this.lines.join('\n'));
    this.lines = [];
    this.size = 0;
  }
}

/**
 * `glyphNumber` maps a display-list glyph to its number among the file's glyphs (by first use),
 * which fixes its font and code.
 */
export function pageContent(
  list: DisplayList,
  ops: readonly number[],
  region: Rect,
  layout: PageLayout,
  mono: boolean,
  glyphNumber: (glyph: number) => number,
): string[] {
  const out = new StreamCutter();
  const x = (v: number) => pageNumber(v * layout.scale + layout.offsetX);
  const y = (v: number) => pageNumber(v * layout.scale + layout.offsetY);
  const p = list.points.data;
  const at = (k: number) => `${x(p[2 * k]!)} ${y(p[2 * k + 1]!)}`;
  out.add('1 J 1 j 0.25 w');
  const w = pageNumber((region.maxX - region.minX) * layout.scale);
  const h = pageNumber((region.maxY - region.minY) * layout.scale);
  out.add(`${x(region.minX)} ${y(region.minY)} ${w} ${h} re W n`);
  let fill = '';
  let stroke = '';
  let font = -1;
  let inText = false;
  const setFill = (rgb: number) => {
    const c = colourOf(rgb, mono);
    if (c !== fill) out.add(`${(fill = c)} rg`);
  };
  const setStroke = (rgb: number) => {
    const c = colourOf(rgb, mono);
    if (c !== stroke) out.add(`${(stroke = c)} RG`);
  };
  for (const i of ops) {
    const { kind, colour, a, b, flag } = list.op(i);
    if (kind === OP_GLYPH) {
      if (!inText) out.add('BT');
      inText = true;
      setFill(colour);
      const { font: f, code } = glyphCode(glyphNumber(a));
      if (f !== font) out.add(`/T${(font = f)} 1 Tf`);
      const m = list.matrix(b);
      const linear = m.slice(0, 4).map((v) => fineNumber(v * layout.scale));
      out.add(`${linear.join(' ')} ${x(m[4]!)} ${y(m[5]!)} Tm <${hexByte(code)}> Tj`);
      continue;
    }
    if (inText) out.add('ET');
    inText = false;
    if (kind === OP_STROKE) {
      setStroke(colour);
      const path = [`${at(a)} m`];
      for (let k = a + 1; k < a + b; k++) path.push(`${at(k)} l`);
      out.add(`${path.join(' ')} ${flag ? 's' : 'S'}`);
    } else if (kind === OP_FILL) {
      setFill(colour);
      if (!flag) setStroke(colour);
      const path: string[] = [];
      for (let l = a; l < a + b; l++) {
        const first = list.loops.data[2 * l]!;
        const count = list.loops.data[2 * l + 1]!;
        path.push(`${at(first)} m`);
        for (let k = first + 1; k < first + count; k++) path.push(`${at(k)} l`);
        path.push('h');
      }
      out.add(`${path.join(' ')} ${flag ? 'f*' : 'B'}`);
    } else if (kind === OP_POINT) {
      setFill(colour);
      const px = p[2 * a]! * layout.scale + layout.offsetX - POINT_SIZE / 2;
      const py = p[2 * a + 1]! * layout.scale + layout.offsetY - POINT_SIZE / 2;
      out.add(`${pageNumber(px)} ${pageNumber(py)} ${POINT_SIZE} ${POINT_SIZE} re f`);
    }
  }
  if (inText) out.add('ET');
  out.cut();
  return out.streams;
}
