// A font glyph as a Type 3 glyph: its outline as PDF path operators in 1/1000 em.
import type { Glyph } from 'opentype.js';
import type { PdfGlyph } from './pdf_file_writer.ts';

const tenth = (v: number) => {
  const text = (Math.round(v * 10) / 10).toFixed(1).replace(/\.0$/, '');
  return text === '-0' ? '0' : text;
};

/** Null when the glyph has no outline (a space). */
export function glyphOutline(char: string, glyph: Glyph, unitsPerEm: number): PdfGlyph | null {
  const k = 1000 / unitsPerEm;
  const ops: string[] = [];
  let x0 = 0;
  let y0 = 0;
  const at = (x: number, y: number) => `${tenth(x * k)} ${tenth(y * k)}`;
  for (const c of glyph.path.commands) {
    if (c.type === 'M' || c.type === 'L') {
      ops.push(`${at(c.x!, c.y!)} ${c.type === 'M' ? 'm' : 'l'}`);
      [x0, y0] = [c.x!, c.y!];
    } else if (c.type === 'C') {
      ops.push(`${at(c.x1!, c.y1!)} ${at(c.x2!, c.y2!)} ${at(c.x!, c.y!)} c`);
      [x0, y0] = [c.x!, c.y!];
    } else if (c.type === 'Q') {
      // a quadratic curve raised to a cubic: control points two thirds towards its control point
      const c1 = [x0 + (2 / 3) * (c.x1! - x0), y0 + (2 / 3) * (c.y1! - y0)] as const;
      const c2 = [c.x! + (2 / 3) * (c.x1! - c.x!), c.y! + (2 / 3) * (c.y1! - c.y!)] as const;
      ops.push(`${at(...c1)} ${at(...c2)} ${at(c.x!, c.y!)} c`);
      [x0, y0] = [c.x!, c.y!];
    } else if (c.type === 'Z') ops.push('h');
  }
  if (!ops.length) return null;
  ops.push('f');
  return {
    char,
    ops: ops.join('\n'),
    advance: Math.round((glyph.advanceWidth ?? 0) * k),
    bbox: [
      Math.floor((glyph.xMin ?? 0) * k),
      Math.floor((glyph.yMin ?? 0) * k),
      Math.ceil((glyph.xMax ?? 0) * k),
      Math.ceil((glyph.yMax ?? 0) * k),
    ],
  };
}
