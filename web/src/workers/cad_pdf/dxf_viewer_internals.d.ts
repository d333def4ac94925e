// The parts of dxf-viewer's own modules (deep imports: the package has no exports map) and of
// opentype.js that the PDF export and the render worker use.

declare module 'dxf-viewer/src/DxfScene.js' {
  export interface SceneVertex {
    x: number;
    y: number;
  }
  export interface SceneEntity {
    type: number;
    vertices: SceneVertex[];
    indices: number[] | null;
    layer: string | null;
    color: number;
    shape: boolean;
  }
  export class DxfScene {
    constructor(options?: { sceneOptions?: Record<string, unknown> });
    options: Record<string, unknown> & { textOptions?: Record<string, unknown> };
    origin: SceneVertex | null;
    layers: Map<string, { name: string; color?: number; frozen?: boolean }>;
    blocks: Map<string, { data: { name: string; position?: SceneVertex; entities?: DxfEntity[] } }>;
    dimStyles: Map<string, unknown>;
    fontStyles: Map<string, unknown>;
    vars: Map<string, unknown>;
    pdMode: number;
    textRenderer: import('dxf-viewer/src/TextRenderer.js').TextRenderer;
    hasMissingChars: boolean;
    Build(dxf: unknown, fontFetchers: (() => Promise<unknown>)[]): Promise<void>;
    _FilterEntity(entity: DxfEntity): boolean;
    _FetchFonts(dxf: unknown): Promise<void>;
    _ProcessDxfEntity(entity: DxfEntity, blockCtx?: unknown): void;
    _GetEntityLayer(entity: DxfEntity, blockCtx?: unknown): string | null;
  }
  export interface DxfEntity {
    type: string;
    handle?: string | number;
    layer?: string;
    name?: string;
    color?: number;
    colorIndex?: number;
    position?: SceneVertex;
    xScale?: number;
    yScale?: number;
    rotation?: number;
    extrusionDirection?: { z: number };
    hidden?: boolean;
    [field: string]: unknown;
  }
  export const ColorCode: { BY_LAYER: number; BY_BLOCK: number };
}

declare module 'dxf-viewer/src/parser/DxfParser.js' {
  export default class DxfParser {
    parseSync(source: string): {
      header?: Record<string, unknown>;
      tables?: Record<string, unknown>;
      blocks?: Record<string, unknown>;
      entities: import('dxf-viewer/src/DxfScene.js').DxfEntity[];
    };
  }
}

declare module 'dxf-viewer/src/TextRenderer.js' {
  export interface CharShape {
    indices: number[];
    vertices: { x: number; y: number }[] | null;
    advance: number;
  }
  export class TextRenderer {
    constructor(fontFetchers: (() => Promise<import('opentype.js').Font>)[], options?: Record<string, unknown>);
    shapes: Map<string, CharShape>;
    stubShape: CharShape | null;
    options: { fallbackChar: string };
    fonts: { data: import('opentype.js').Font; charMap: Map<string, import('opentype.js').Glyph> }[];
  }
}

declare module 'opentype.js' {
  export interface PathCommand {
    type: 'M' | 'L' | 'Q' | 'C' | 'Z';
    x?: number;
    y?: number;
    x1?: number;
    y1?: number;
    x2?: number;
    y2?: number;
  }
  export interface Glyph {
    unicode?: number;
    unicodes?: number[];
    advanceWidth?: number;
    xMin?: number;
    xMax?: number;
    yMin?: number;
    yMax?: number;
    path: { commands: PathCommand[] };
  }
  export interface Font {
    unitsPerEm: number;
    glyphs: { glyphs: Record<string, Glyph>; length: number; get(index: number): Glyph };
    tables: { cmap: { glyphIndexMap: Record<string, number> } };
    numGlyphs: number;
    charToGlyphIndex(char: string): number;
    getKerningValue(left: number, right: number): number;
  }
  const opentype: { parse(buffer: ArrayBuffer, options?: { lowMemory?: boolean }): Font };
  export default opentype;
}
