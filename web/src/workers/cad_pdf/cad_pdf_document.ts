// From a display list to the PDF file: sheet frames (or the whole drawing, or the visible
// area) become pages, each operation goes to every page it meets.

import { DisplayList, OP_STROKE } from './display_list.ts';
import { pageContent } from './page_content.ts';
import { writePdfFile, type PdfGlyph } from './pdf_file_writer.ts';
import { frameOf, layoutPage, sheetFrames, type Rect } from './sheet_frames.ts';

export type PdfRange = { kind: 'sheets' } | { kind: 'whole' } | { kind: 'view'; bounds: Rect };

export interface PdfOptions {
  paper: string;
  mono: boolean;
  range: PdfRange;
  title: string;
}

function framesOf(list: DisplayList): Rect[] {
  const candidates: Rect[] = [];
  const anchors: number[] = [];
  const p = list.points.data;
  for (let i = 0; i < list.opCount; i++) {
    anchors.push(...list.anchor(i));
    const { kind, a, b, flag } = list.op(i);
    if (kind !== OP_STROKE || (b !== 4 && b !== 5)) continue;
    const frame = frameOf(p.subarray(2 * a, 2 * (a + b)), flag === 1);
    if (frame) candidates.push(frame);
  }
  return sheetFrames(candidates, anchors);
}

/** The operations of each region, in drawing order; a grid of the largest region's size finds them. */
export function assignToRegions(list: DisplayList, regions: Rect[]): number[][] {
  const cell = Math.max(1e-9, ...regions.map((r) => Math.max(r.maxX - r.minX, r.maxY - r.minY)));
  const tolerance = 1e-6 * cell;
  const grid = new Map<string, number[]>();
  const cellsOf = (r: Rect, visit: (key: string) => void) => {
    for (let cx = Math.floor((r.minX - tolerance) / cell); cx <= Math.floor((r.maxX + tolerance) / cell); cx++)
      for (let cy = Math.floor((r.minY - tolerance) / cell); cy <= Math.floor((r.maxY + tolerance) / cell); cy++) visit(`${cx},${cy}`);
  };
  regions.forEach((r, index) =>
    cellsOf(r, (key) => {
      const list = grid.get(key) ?? [];
      list.push(index);
      grid.set(key, list);
    }),
  );
  const pages = regions.map((): number[] => []);
  for (let i = 0; i < list.opCount; i++) {
    const box = list.box(i);
    const met = new Set<number>();
    cellsOf(box, (key) => grid.get(key)?.forEach((r) => met.add(r)));
    for (const r of [...met].sort((x, y) => x - y)) {
      const region = regions[r]!;
      const meets =
        box.minX <= region.maxX + tolerance && box.maxX >= region.minX - tolerance && box.minY <= region.maxY + tolerance && box.maxY >= region.minY - tolerance;
      if (meets) pages[r]!.push(i);
    }
  }
  return pages;
}

export function buildCadPdf(list: DisplayList, options: PdfOptions): { pdf: Uint8Array; pages: number } {
  if (list.empty || list.opCount === 0) throw new Error('cadEmpty');
  const regions = options.range.kind === 'view' ? [options.range.bounds] : options.range.kind === 'sheets' ? framesOf(list) : [];
  const pageRegions = regions.length ? regions : [{ ...list.bounds }];
  const pageOps = regions.length ? assignToRegions(list, regions) : [Array.from({ length: list.opCount }, (_v, i) => i)];
  // glyphs are numbered by their first use on any page
  const numbers = new Map<number, number>();
  const used: PdfGlyph[] = [];
  const glyphNumber = (glyph: number) => {
    let n = numbers.get(glyph);
    if (n === undefined) {
      numbers.set(glyph, (n = used.length));
      used.push(list.glyphs[glyph]!);
    }
    return n;
  };
  const pages = pageRegions.map((region, i) => {
    const layout = layoutPage(region, options.paper);
    return { width: layout.width, height: layout.height, contents: pageContent(list, pageOps[i]!, region, layout, options.mono, glyphNumber) };
  });
  return { pdf: writePdfFile(pages, used, options.title), pages: pageRegions.length };
}
