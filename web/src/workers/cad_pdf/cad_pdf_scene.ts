/// <reference path="./dxf_viewer_internals.d.ts" />
// dxf-viewer's scene with its output redirected: every decomposed piece goes, in drawing
// coordinates, into our display list instead of the viewer's render batches. Glyphs are
// recognised by the shape they came from and kept as font glyphs, so the PDF keeps its text.
import { ColorCode, DxfScene, type DxfEntity, type SceneEntity } from 'dxf-viewer/src/DxfScene.js';
import { TextRenderer, type CharShape } from 'dxf-viewer/src/TextRenderer.js';
import type { Font } from 'opentype.js';
import { apply, compose, insertTransform, solveAffine, type Affine } from './affine.ts';
import { DisplayList } from './display_list.ts';
import { outlineLoops, type Loop } from './fill_outline.ts';
import { glyphOutline } from './glyph_outline.ts';

const MAX_INSERT_DEPTH = 32;
const STUB_CHAR = '\uFFFD';
const WHITE = 0xffffff;

/** Where the pieces of a block's entities go: its placement and the outermost insert's layer and colour. */
interface InsertContext {
  transform: Affine;
  layer: string;
  colour: number;
  stack: string[];
}

/** The scene's own units per 1/1000 em (its glyph shapes are scaled to 100 / (72 em)). */
const SHAPE_PER_THOUSANDTH = 100 / 72_000;

export class CadPdfScene extends DxfScene {
  readonly list = new DisplayList();
  /** Each text's box, [minX, minY, maxX, maxY] by entity handle. */
  readonly boxes: Record<string, [number, number, number, number]> = {};
  private handle: string | null = null;
  private shapeIndex = new Map<number[], { char: string; shape: CharShape }>();
  private indexedShapes = -1;
  private glyphOfShape = new Map<CharShape, number | null>();

  constructor() {
    super({ sceneOptions: { arcTessellationAngle: (3 / 180) * Math.PI, minArcTessellationSubdivisions: 16 } });
  }

  /** Fills the display list from a parsed DXF; entities on `hidden` layers are left out. */
  async buildList(dxf: Parameters<DxfScene['Build']>[0] & { entities: DxfEntity[] }, fontFetchers: (() => Promise<Font>)[], hidden: ReadonlySet<string>): Promise<void> {
    const doc = dxf as { header?: Record<string, unknown>; tables?: Record<string, Record<string, Record<string, { name?: string; styleName?: string }>>>; blocks?: Record<string, { name: string }> };
    for (const [name, value] of Object.entries(doc.header ?? {})) if (name.startsWith('$')) this.vars.set(name.slice(1), value);
    const self = this as unknown as Record<string, unknown>;
    self.angBase = this.vars.get('ANGBASE') ?? 0;
    self.angDir = this.vars.get('ANGDIR') ?? 0;
    self.pdSize = this.vars.get('PDSIZE') ?? 0;
    self.isMetric = (this.vars.get('MEASUREMENT') ?? 1) == 1;
    // point shapes are the viewer's instanced blocks: here every point is a dot
    this.pdMode = 0;
    for (const layer of Object.values(doc.tables?.layer?.layers ?? {})) this.layers.set(layer.name!, layer as never);
    for (const style of Object.values(doc.tables?.dimstyle?.dimStyles ?? {})) this.dimStyles.set(style.name!, style);
    for (const style of Object.values(doc.tables?.style?.styles ?? {})) this.fontStyles.set(style.styleName!, style);
    for (const block of Object.values(doc.blocks ?? {})) this.blocks.set(block.name, { data: block });
    this.textRenderer = new TextRenderer(fontFetchers, this.options.textOptions);
    this.hasMissingChars = false;
    await this._FetchFonts(dxf);
    this.origin = { x: 0, y: 0 };
    for (const entity of dxf.entities) {
      if (!this._FilterEntity(entity) || hidden.has(this._GetEntityLayer(entity, null) ?? '0')) continue;
      this.handle = entity.handle === undefined ? null : String(entity.handle).replace(/^0+(?=.)/, '').toUpperCase();
      this._ProcessDxfEntity(entity, null);
    }
  }

  _TransformVertex(v: { x: number; y: number }): { x: number; y: number } {
    return v;
  }

  _ProcessInsert(entity: DxfEntity, ctx: InsertContext | null = null): void {
    const name = entity.name ?? '';
    const block = this.blocks.get(name);
    const stack = ctx?.stack ?? [];
    if (!block || stack.includes(name) || stack.length >= MAX_INSERT_DEPTH) return;
    const base = block.data.position ?? { x: 0, y: 0 };
    const own = insertTransform(entity.position ?? { x: 0, y: 0 }, base, entity.xScale ?? 1, entity.yScale ?? 1, entity.rotation ?? 0, (entity.extrusionDirection?.z ?? 1) < 0);
    const inner: InsertContext = ctx
      ? { transform: compose(ctx.transform, own), layer: ctx.layer, colour: ctx.colour, stack: [...stack, name] }
      : { transform: own, layer: this._GetEntityLayer(entity, null) ?? '0', colour: this._GetEntityColor(entity, null), stack: [name] };
    for (const child of block.data.entities ?? []) if (this._FilterEntity(child)) this._ProcessDxfEntity(child, inner);
  }

  _GetEntityColor(entity: DxfEntity, ctx: InsertContext | null = null): number {
    let colour: number;
    if (entity.colorIndex === 0) colour = ColorCode.BY_BLOCK;
    else if (entity.colorIndex === 256 || entity.color === undefined || entity.color === null) colour = ColorCode.BY_LAYER;
    else colour = entity.color;
    return this.resolveColour(colour, entity.layer ?? null, ctx);
  }

  _ProcessPoints(entity: SceneEntity, ctx: InsertContext | null = null): void {
    const colour = this.colourOf(entity, ctx);
    for (const v of entity.vertices) this.list.addPoint(...this.place(v, ctx), colour);
  }

  _ProcessLineSegments(entity: SceneEntity, ctx: InsertContext | null = null): void {
    const colour = this.colourOf(entity, ctx);
    const vs = entity.vertices;
    for (let i = 0; i + 1 < vs.length; i += 2) this.list.addStroke([...this.place(vs[i]!, ctx), ...this.place(vs[i + 1]!, ctx)], false, colour);
  }

  _ProcessPolyline(entity: SceneEntity, ctx: InsertContext | null = null): void {
    if (entity.vertices.length < 2) return;
    const xy = entity.vertices.flatMap((v) => this.place(v, ctx));
    this.list.addStroke(xy, entity.shape, this.colourOf(entity, ctx));
  }

  _ProcessTriangles(entity: SceneEntity, ctx: InsertContext | null = null): void {
    const indices = entity.indices;
    if (entity.vertices.length < 3 || !indices || indices.length % 3 !== 0) return;
    const colour = this.colourOf(entity, ctx);
    const placed = entity.vertices.map((v) => this.place(v, ctx));
    if (this.addGlyph(indices, placed, colour)) return;
    const triangles: number[] = [];
    for (const i of indices) triangles.push(...placed[i]!);
    const loops = outlineLoops(triangles);
    if (loops) this.list.addFill(loops, true, colour);
    else {
      const each: Loop[] = [];
      for (let t = 0; t < triangles.length; t += 6) each.push(triangles.slice(t, t + 6));
      this.list.addFill(each, false, colour);
    }
  }

  private place(v: { x: number; y: number }, ctx: InsertContext | null): [number, number] {
    return ctx ? apply(ctx.transform, v.x, v.y) : [v.x, v.y];
  }

  private colourOf(entity: SceneEntity, ctx: InsertContext | null): number {
    return this.resolveColour(entity.color, entity.layer, ctx);
  }

  private resolveColour(colour: number, layer: string | null, ctx: InsertContext | null): number {
    let rgb = colour;
    if (rgb === ColorCode.BY_BLOCK) rgb = ctx ? ctx.colour : 0;
    if (rgb === ColorCode.BY_LAYER) rgb = this.layers.get(layer ?? ctx?.layer ?? '0')?.color ?? 0;
    if (!(rgb >= 0) || rgb === WHITE) return 0;
    return rgb;
  }

  private shapeOf(indices: number[]): { char: string; shape: CharShape } | undefined {
    const renderer = this.textRenderer;
    if (!renderer) return undefined;
    if (renderer.shapes.size !== this.indexedShapes) {
      this.indexedShapes = renderer.shapes.size;
      this.shapeIndex.clear();
      if (renderer.stubShape) this.shapeIndex.set(renderer.stubShape.indices, { char: STUB_CHAR, shape: renderer.stubShape });
      for (const [char, shape] of renderer.shapes) if (shape && shape !== renderer.stubShape) this.shapeIndex.set(shape.indices, { char, shape });
    }
    return this.shapeIndex.get(indices);
  }

  /** The display-list glyph of a shape, made on first use; null when the font has no outline for it. */
  private glyphNumber(char: string, shape: CharShape): number | null {
    if (this.glyphOfShape.has(shape)) return this.glyphOfShape.get(shape)!;
    const renderer = this.textRenderer;
    const sourceChars = char === STUB_CHAR ? Array.from(renderer.options.fallbackChar) : [char];
    let number: number | null = null;
    for (const source of sourceChars) {
      const font = renderer.fonts.find((f) => f.charMap.has(source));
      const outline = font && glyphOutline(char, font.charMap.get(source)!, font.data.unitsPerEm);
      if (outline) {
        number = this.list.glyphs.push(outline) - 1;
        break;
      }
    }
    this.glyphOfShape.set(shape, number);
    return number;
  }

  private addGlyph(indices: number[], placed: [number, number][], colour: number): boolean {
    const found = this.shapeOf(indices);
    if (!found?.shape.vertices) return false;
    const own = found.shape.vertices;
    let map: Affine | null = null;
    for (let t = 0; t + 2 < indices.length && !map; t += 3) {
      const corner = [indices[t]!, indices[t + 1]!, indices[t + 2]!];
      map = solveAffine(
        corner.map((i) => [own[i]!.x, own[i]!.y] as [number, number]),
        corner.map((i) => placed[i]!),
      );
    }
    if (!map) return false;
    const glyph = this.glyphNumber(found.char, found.shape);
    if (glyph === null) return false;
    const matrix = compose(map, [SHAPE_PER_THOUSANDTH, 0, 0, SHAPE_PER_THOUSANDTH, 0, 0]);
    this.list.addGlyph(glyph, matrix, colour);
    if (this.handle) {
      const corners = this.list.glyphCorners(glyph, this.list.matrices.length / 6 - 1);
      const box = (this.boxes[this.handle] ??= [Infinity, Infinity, -Infinity, -Infinity]);
      for (const [x, y] of corners) {
        box[0] = Math.min(box[0], x);
        box[1] = Math.min(box[1], y);
        box[2] = Math.max(box[2], x);
        box[3] = Math.max(box[3], y);
      }
    }
    return true;
  }
}
